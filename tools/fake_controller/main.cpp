// A fake controller board for trying the link without hardware:
//   fake_controller [--tcp PORT] [--bind ADDRESS] [--udp PORT] [--pty]
//                   [--ack accept|silence|fail|late:MS] [--out FOLDER]
//                   [--log FILE] [--key PROGRAM]
//                   [--identity NAME [--reply-port PORT]]
// Every frame is checked and printed. Into FOLDER go the completed bundles
// (row<N>.prz), the last external-flash update (flash.app: the program file
// as it was sent) and the body of the last scrambled update (firmware.bin;
// undone with the key tables of the program file PROGRAM, as a board holds
// them). FILE gets the frame log: every frame and fault in order, after the
// connection or line it came on, and each serial acknowledgement written,
// each line after the moment it was logged in milliseconds of the system's
// monotonic clock ("  81234.567  serial flash block 0 512").
// With --identity it answers the search request on UDP (to the requester's
// address at the reply port) and the identity query on the serial side as a
// 128 x 32 two-colour controller of that name.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <iconv.h>

#include "fake_controller.h"
#include "fake_identity.h"

namespace {
// A board keeps its name in the Chinese code page, as the program reads it;
// a name that does not convert goes as UTF-8.
QByteArray in_board_code_page(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == iconv_t(-1)) return utf8;
    QByteArray out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.constData());
    char* to = out.data();
    size_t left = size_t(utf8.size()), room = size_t(out.size());
    const bool ok = iconv(cd, &in, &left, &to, &room) != size_t(-1);
    iconv_close(cd);
    return ok ? out.left(out.size() - qsizetype(room)) : utf8;
}
}  // namespace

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
    cli.addOption({QStringLiteral("log"), QStringLiteral("File for the frame log."), QStringLiteral("file")});
    cli.addOption({QStringLiteral("key"), QStringLiteral("Program file whose key tables undo a scrambled update."),
                   QStringLiteral("program")});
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
        id.name = in_board_code_page(cli.value(QStringLiteral("identity")));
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

    if (cli.isSet(QStringLiteral("key"))) {
        QFile key(cli.value(QStringLiteral("key")));
        if (!key.open(QIODevice::ReadOnly)) {
            out << "cannot read " << key.fileName() << Qt::endl;
            return 2;
        }
        controller.set_firmware_key(key.read(2048));
    }

    const QString folder = cli.value(QStringLiteral("out"));
    auto save = [&](const QString& name, const QByteArray& bytes) {
        QDir().mkpath(folder);
        QFile f(QDir(folder).filePath(name));
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    };
    QObject::connect(&controller, &fake::FakeController::event_recorded, [&](const QString& line) {
        out << line << Qt::endl;
        if (folder.isEmpty()) return;
        if (line.startsWith(QLatin1String("end "))) {
            const int row = line.mid(4).toInt();
            save(QStringLiteral("row%1.prz").arg(row), controller.bundles().value(row));
        } else if (line == QLatin1String("flash end")) {
            save(QStringLiteral("flash.app"), controller.flash_program());
        } else if (line == QLatin1String("firmware end")) {
            save(QStringLiteral("firmware.bin"), controller.scrambled_program());
        }
    });
    QFile log_file(cli.value(QStringLiteral("log")));
    if (cli.isSet(QStringLiteral("log")) && !log_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out << "cannot write " << log_file.fileName() << Qt::endl;
        return 2;
    }
    QObject::connect(&controller, &fake::FakeController::frame_logged, [&](qint64 at_us, const QString& line) {
        if (!log_file.isOpen()) return;
        log_file.write(fake::log_file_line(at_us, line).toUtf8() + '\n');
        log_file.flush();
    });
    return app.exec();
}
