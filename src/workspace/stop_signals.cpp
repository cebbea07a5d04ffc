#include "stop_signals.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "model/effects_colours.h"
#include "model/message_text.h"
#include "model/services.h"

namespace {

int signal_pipe[2] = {-1, -1};

constexpr message_text kNobodyAnswers{"NobodyAnswers", "(the program is stopping and nobody answers: \"No\")",
                                      u"(程序正在停止, 无人回答: 按\"否\")"};

class stopping_notifier : public Notifier {
public:
    void message_box(const QString& text, const QString&) override { report_unattended(text); }
    void error_box(const QString& text, const QString&) override { report_unattended(text); }
    void failure_box(const QString& text, const QString&) override { report_unattended(text); }
    bool confirm(const QString& text, const QString&) override {
        report_unattended(text + QLatin1Char('\n') + language_text_or(kNobodyAnswers));
        return false;
    }
    bool input_box(const QString&, const QString&, QString*) override { return false; }
};

stopping_notifier& nobody_there() {
    static stopping_notifier n;
    return n;
}

// Only async-signal-safe work here: the event loop picks the byte up.
void on_stop_signal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &byte, 1);
}

}  // namespace

void report_unattended(const QString& text) {
    log_message(LOG_RED, text);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// The notifier is replaced for the rest of the run; a test that puts its own
// back has ended the stop.
bool stop_signal_received() { return services().notifier == &nobody_there(); }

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
        services().notifier = &nobody_there();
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
                if (target) target->close();
            },
            Qt::QueuedConnection);
    });
    return true;
}
