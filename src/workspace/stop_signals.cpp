#include "stop_signals.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signal_pipe[2] = {-1, -1};
const char kStopSignalProperty[] = "closing_on_stop_signal";

// Only async-signal-safe work here: the event loop picks the byte up.
void on_stop_signal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &byte, 1);
}

}  // namespace

bool closed_by_stop_signal(const QWidget* window) {
    return window && window->property(kStopSignalProperty).toBool();
}

bool catch_stop_signals() {
    static bool installed = false;
    if (installed) return true;
    if (signal_pipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) != 0) return false;
        for (int fd : signal_pipe) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(signal_pipe[1], F_SETFL, O_NONBLOCK);
    }
    struct sigaction action = {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ok = ::sigaction(sig, &action, nullptr) == 0 && ok;
    installed = ok;
    return ok;
}

bool close_window_on_stop_signals(QWidget* window) {
    if (!catch_stop_signals()) return false;
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, window);
    QPointer<QWidget> target(window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [notifier, target] {
        char buffer[16];
        [[maybe_unused]] const ssize_t n = ::read(signal_pipe[0], buffer, sizeof buffer);
        notifier->setEnabled(false);  // a second signal while closing changes nothing
        // A modal dialog runs its own event loop: the window's close would save,
        // but the program would wait on the dialog for ever. Dialogs are
        // cancelled from the top (each keeps or saves as its own close does),
        // and the window closes once their loops have ended.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            if (modal == target) break;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            if (QApplication::activeModalWidget() == modal) break;  // it refused
        }
        QMetaObject::invokeMethod(
            notifier,
            [target] {
                if (!target) return;
                target->setProperty(kStopSignalProperty, true);
                target->close();
            },
            Qt::QueuedConnection);
    });
    return true;
}
