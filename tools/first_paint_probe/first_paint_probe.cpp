// A Qt generic plugin loaded into a program that is started whole
// (QT_QPA_GENERIC_PLUGINS=firstpaintprobe, QT_PLUGIN_PATH naming the folder
// above "generic"), so that the program itself carries no hook: when the
// first top-level window is exposed, and so painted, the monotonic clock in
// nanoseconds goes as a line into the file FIRST_PAINT_FILE names ("-": the
// standard output), and with FIRST_PAINT_CLOSE=1 the window is then closed as
// an operator closes it.
#include <QGenericPlugin>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <cstdio>
#include <ctime>

namespace {

class first_paint_probe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (seen_ || e->type() != QEvent::Expose || !watched->isWindowType()) return false;
        auto* window = static_cast<QWindow*>(watched);
        if (!window->isTopLevel() || !window->isExposed()) return false;
        seen_ = true;
        // The expose paints and flushes the window before the queued call runs.
        const QPointer<QWindow> target(window);
        QMetaObject::invokeMethod(
            this,
            [target] {
                stamp();
                if (target && qgetenv("FIRST_PAINT_CLOSE") == "1") target->close();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    static void stamp() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const QByteArray path = qgetenv("FIRST_PAINT_FILE");
        if (path.isEmpty()) return;
        const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
        if (path == "-") {
            std::printf("%lld\n", ns);
            std::fflush(stdout);
        } else if (FILE* f = std::fopen(path.constData(), "w")) {
            std::fprintf(f, "%lld\n", ns);
            std::fclose(f);
        }
    }

    bool seen_ = false;
};

}  // namespace

class first_paint_plugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "first_paint_probe.json")
public:
    QObject* create(const QString& key, const QString&) override {
        if (key.compare(QLatin1String("firstpaintprobe"), Qt::CaseInsensitive) != 0) return nullptr;
        auto* probe = new first_paint_probe;
        QCoreApplication::instance()->installEventFilter(probe);
        return probe;
    }
};

#include "first_paint_probe.moc"
