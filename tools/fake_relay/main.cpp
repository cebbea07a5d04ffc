// A fake relay server for trying the relay login without a server:
//   fake_relay_server [--port PORT] [--bind ADDRESS] [--status N]
//                     [--programs TEXT] [--groups TEXT] [--other TEXT]
//                     [--make-db PATH]
// Each login is printed with its user name (never its password).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "fake_relay.h"
#include "link/terminal_db.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Fake relay server"));
    cli.addHelpOption();
    // Each option takes a value with a default; an empty default means the text stays empty unless
    // given.
    const auto option = [&cli](const char* name, const char* help, const char* value, const char* def) {
        cli.addOption(
            {QString::fromLatin1(name), QString::fromUtf8(help), QString::fromLatin1(value), QString::fromUtf8(def)});
    };
    option("port", "TCP port (default 50616).", "port", "50616");
    option("bind", "Address to listen on (default 127.0.0.1).", "address", "127.0.0.1");
    option("status", "Login status: 0 time-out, 1 logged in, 2 wrong name or password.", "n", "1");
    option("programs", "Programs the user manages.", "text", "");
    option("groups", "Terminal groups the user manages.", "text", "");
    option("other", "Other information.", "text", "");
    option("make-db", "Make an empty terminal database at PATH and stop.", "path", "");
    cli.process(app);

    QTextStream out(stdout);
    // With a path the program makes the database and exits, 0 if it was made and 1 if not, without
    // listening.
    if (const QString db = cli.value(QStringLiteral("make-db")); !db.isEmpty()) {
        const bool ok = terminal_database::create(db);
        out << (ok ? "made " : "cannot make ") << db << Qt::endl;
        return ok ? 0 : 1;
    }
    const QHostAddress bind(cli.value(QStringLiteral("bind")));
    // An address that doesn't parse ends with exit code 2, kept apart from 1 for a failed listen.
    if (bind.isNull()) {
        out << "not an address: " << cli.value(QStringLiteral("bind")) << Qt::endl;
        return 2;
    }
    fake::relay_script script;
    // toUInt gives 0 for text that is not a number, so such a status is sent as 0.
    script.status = cli.value(QStringLiteral("status")).toUInt();
    script.programs = cli.value(QStringLiteral("programs"));
    script.groups = cli.value(QStringLiteral("groups"));
    script.other = cli.value(QStringLiteral("other"));

    fake::FakeRelayServer server;
    server.set_script(script);
    // The port is cut to 16 bits, so 70000 becomes 4464. Either 0 or text that isn't a number
    // picks a free port, which the printed line then names.
    const quint16 port = server.listen(quint16(cli.value(QStringLiteral("port")).toUInt()), bind);
    if (!port) {
        out << "cannot listen" << Qt::endl;
        return 1;
    }
    out << "relay " << bind.toString() << ":" << port << Qt::endl;
    // Connecting after listen loses no login, since connections are only served once the event
    // loop runs in exec.
    QObject::connect(&server, &fake::FakeRelayServer::login_received,
                     [&out](const QString& user) { out << "login " << user << Qt::endl; });
    return app.exec();
}
