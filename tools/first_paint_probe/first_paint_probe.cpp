// A Qt generic plugin loaded into a program that is started whole
// (QT_QPA_GENERIC_PLUGINS=firstpaintprobe, QT_PLUGIN_PATH naming the folder
// above "generic"), so that the program itself carries no hook: when the
// first top-level window is exposed, and so painted, the monotonic clock in
// nanoseconds goes as a line into the file FIRST_PAINT_FILE names ("-": the
// standard output), and with FIRST_PAINT_CLOSE=1 the window is then closed as
// an operator closes it.
//
// With FIRST_PAINT_COMMANDS=1 the probe then takes commands on its standard
// input, one a line, does what an operator at the mouse and keyboard would,
// and answers "done <command>" on the standard output once it is done:
//   rename <text>  clicks the first program of the screen tree ("tv1") and
//                  types <text> over its name ("edt_win_name")
//   close          closes the main window
#include <QApplication>
#include <QGenericPlugin>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTreeWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

QWidget* find_widget(const char* name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String(name)) return top;
        if (QWidget* w = top->findChild<QWidget*>(QLatin1String(name))) return w;
    }
    return nullptr;
}

void click(QWidget* w, const QPoint& at) {
    const QPointF local(at), global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void key(QWidget* w, int code, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QApplication::sendEvent(w, &release);
}

bool rename_first_program(const QString& text) {
    auto* tree = qobject_cast<QTreeWidget*>(find_widget("tv1"));
    QTreeWidgetItem* screen = tree ? tree->topLevelItem(0) : nullptr;
    QTreeWidgetItem* program = screen ? screen->child(0) : nullptr;
    if (!program) return false;
    tree->expandItem(screen);
    tree->scrollToItem(program);
    click(tree->viewport(), tree->visualItemRect(program).center());
    auto* name = qobject_cast<QLineEdit*>(find_widget("edt_win_name"));
    if (!name || !name->isEnabled()) return false;
    click(name, name->rect().center());
    name->setFocus(Qt::MouseFocusReason);
    key(name, Qt::Key_A, Qt::ControlModifier, QString());
    for (const QChar c : text) key(name, 0, Qt::NoModifier, QString(c));
    return name->text() == text;
}

void say(const QByteArray& line) {
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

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
            [this, target] {
                stamp();
                if (target && qgetenv("FIRST_PAINT_CLOSE") == "1") target->close();
                if (qgetenv("FIRST_PAINT_COMMANDS") == "1") take_commands();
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
            say(QByteArray::number(ns));
        } else if (FILE* f = std::fopen(path.constData(), "w")) {
            std::fprintf(f, "%lld\n", ns);
            std::fclose(f);
        }
    }

    void take_commands() {
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(input, &QSocketNotifier::activated, this, [this, input] {
            char buffer[4096];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                input->setEnabled(false);
                return;
            }
            pending_.append(buffer, n);
            for (qsizetype end; (end = pending_.indexOf('\n')) >= 0;) {
                const QByteArray line = pending_.left(end).trimmed();
                pending_.remove(0, end + 1);
                run(line);
            }
        });
    }

    static void run(const QByteArray& line) {
        if (line.startsWith("rename ")) {
            if (rename_first_program(QString::fromUtf8(line.mid(7)))) say("done " + line);
        } else if (line == "close") {
            say("done " + line);
            if (QWidget* main = find_widget("TForm1")) main->close();
        }
    }

    bool seen_ = false;
    QByteArray pending_;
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
