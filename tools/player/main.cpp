// The preview player stand-in: takes a play file, the word "StayOnTop" and a
// rotation number (0 to 3), checks the play file and its items, and shows the
// screen until it is asked to quit (SIGTERM, as the editor asks) or closed.
// With LED_PLAYER_LOG set, it appends tab-separated lines to that file, each
// led by its process id: "args" with its arguments, "check" with "ok" and a
// summary or "failed" and the reason, and "quit" when it ends.
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <unistd.h>

#include "play_reader.h"
#include "player_window.h"
#include "workspace/stop_signals.h"

namespace {

void log_line(const QStringList& fields) {
    const QString path = qEnvironmentVariable("LED_PLAYER_LOG");
    if (path.isEmpty()) return;
    QFile log(path);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    QStringList line{QString::number(::getpid())};
    line += fields;
    log.write((line.join(u'\t') + u'\n').toUtf8());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    bool ok_rotation = false;
    int rotation = args.value(2).toInt(&ok_rotation);
    if (!ok_rotation || rotation < 0 || rotation > 3) rotation = 0;

    player::play_program program;
    QString error = QStringLiteral("no play file given");
    const bool ok = !args.isEmpty() && player::read_play_file(args[0], &program, &error);
    const QScreen* screen = QGuiApplication::primaryScreen();
    player_window window(ok ? &program : nullptr, error, rotation, screen ? screen->availableGeometry() : QRect());
    // Taken before anything is logged, so a quit asked for as soon as the
    // log shows this player is already a clean one.
    close_window_on_stop_signals(&window);

    log_line(QStringList{QStringLiteral("args")} + args);
    if (ok)
        log_line({QStringLiteral("check"), QStringLiteral("ok"),
                  QStringLiteral("%1 items, %2 pages")
                      .arg(QString::number(program.items.size()), QString::number(program.page_count()))});
    else
        log_line({QStringLiteral("check"), QStringLiteral("failed"), error});
    if (args.isEmpty()) return 2;

    if (args.value(1).compare(QLatin1String("StayOnTop"), Qt::CaseInsensitive) == 0)
        window.setWindowFlag(Qt::WindowStaysOnTopHint);
    window.show();
    const int rc = app.exec();
    log_line({QStringLiteral("quit")});
    return rc;
}
