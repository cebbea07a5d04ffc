// A Qt generic plugin the start-up benchmark loads into the program it
// starts (QT_QPA_GENERIC_PLUGINS=firstpaintprobe, QT_PLUGIN_PATH naming the
// folder above "generic"), so that the program itself carries no hook: when
// the first top-level window is exposed, and so painted, the monotonic clock
// goes into the file FIRST_PAINT_FILE names and the window is closed as an
// operator closes it.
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
                if (target) target->close();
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
        if (FILE* f = std::fopen(path.constData(), "w")) {
            std::fprintf(f, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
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
