// A fake controller board for trying the link without hardware:
//   fake_controller [--tcp PORT] [--bind ADDRESS] [--udp PORT] [--pty]
//                   [--ack accept|silence|fail|late:MS] [--out FOLDER]
//                   [--identity NAME [--reply-port PORT]]
// Every frame is checked and printed; completed bundles are saved to FOLDER.
// With --identity it answers the search request on UDP (to the requester's
// address at the reply port) and the identity query on the serial side as a
// 128 x 32 two-colour controller of that name.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include "fake_controller.h"
#include "fake_identity.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Fake LED controller board"));
    cli.addHelpOption();
    cli.addOption({QStringLiteral("tcp"), QStringLiteral("TCP port (default 50612)."), QStringLiteral("port"),
                   QStringLiteral("50612")});
    cli.addOption({QStringLiteral("bind"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
                   QStringLiteral("address"), QStringLiteral("127.0.0.1")});
    cli.addOption({QStringLiteral("udp"), QStringLiteral("UDP port for set_if and search (0: none)."),
                   QStringLiteral("port"), QStringLiteral("0")});
    cli.addOption({QStringLiteral("pty"), QStringLiteral("Open a pseudo-terminal as the serial side.")});
    cli.addOption({QStringLiteral("ack"), QStringLiteral("Serial answer: accept, silence, fail or late:MS."),
                   QStringLiteral("how"), QStringLiteral("accept")});
    cli.addOption({QStringLiteral("out"), QStringLiteral("Folder for completed bundles."), QStringLiteral("folder")});
    cli.addOption({QStringLiteral("identity"), QStringLiteral("Answer searches as a controller of this name."),
                   QStringLiteral("name")});
    cli.addOption({QStringLiteral("reply-port"), QStringLiteral("UDP port search answers go to (default 50611)."),
                   QStringLiteral("port"), QStringLiteral("50611")});
    cli.process(app);

    QTextStream out(stdout);
    fake::FakeController controller;
    const QHostAddress bind(cli.value(QStringLiteral("bind")));
    if (bind.isNull()) {
        out << "not an address: " << cli.value(QStringLiteral("bind")) << Qt::endl;
        return 2;
    }
    const QString ack = cli.value(QStringLiteral("ack"));
    if (ack == QLatin1String("silence"))
        controller.set_default_ack(fake::ack_action::none());
    else if (ack == QLatin1String("fail"))
        controller.set_default_ack(fake::ack_action::failure());
    else if (ack.startsWith(QLatin1String("late:")))
        controller.set_default_ack(fake::ack_action::after(ack.mid(5).toInt()));

    if (cli.isSet(QStringLiteral("identity"))) {
        fake::identity_fields id;
        id.name = cli.value(QStringLiteral("identity")).toUtf8();
        controller.set_serial_reply(fake::identity_frame(id));
        controller.set_search_replies({fake::identity_datagram(id)},
                                      quint16(cli.value(QStringLiteral("reply-port")).toUInt()));
    }

    const quint16 tcp = controller.listen_tcp(quint16(cli.value(QStringLiteral("tcp")).toUInt()), bind);
    if (!tcp) {
        out << "cannot listen on TCP" << Qt::endl;
        return 1;
    }
    out << "TCP " << bind.toString() << ":" << tcp << Qt::endl;
    if (const quint16 u = quint16(cli.value(QStringLiteral("udp")).toUInt())) {
        out << "UDP " << controller.listen_udp(u, bind) << Qt::endl;
    }
    if (cli.isSet(QStringLiteral("pty"))) out << "serial " << controller.open_pty() << Qt::endl;

    const QString folder = cli.value(QStringLiteral("out"));
    QObject::connect(&controller, &fake::FakeController::event_recorded, [&](const QString& line) {
        out << line << Qt::endl;
        if (folder.isEmpty() || !line.startsWith(QLatin1String("end "))) return;
        const int row = line.mid(4).toInt();
        QDir().mkpath(folder);
        QFile f(QDir(folder).filePath(QStringLiteral("row%1.prz").arg(row)));
        if (f.open(QIODevice::WriteOnly)) f.write(controller.bundles().value(row));
    });
    return app.exec();
}
