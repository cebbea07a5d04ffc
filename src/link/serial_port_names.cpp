/*
 * Decides whether a serial port name may be opened: a name found in the port list is taken and
 * mapped to its device path, any other name goes to the terminal-device check, and a refusal
 * becomes the text the operator sees.
 */
#include "link/serial_port_names.h"

#include "model/services.h"

namespace ledlink {

namespace {
const serial_port_entry* listed_entry(const QString& name, const QList<serial_port_entry>& listed) {
    for (const serial_port_entry& e : listed)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0 || e.location == name) return &e;
    return nullptr;
}
}  // namespace

plat::terminal_check serial_port_check(const QString& name, const QList<serial_port_entry>& listed) {
    // A listed name is taken without looking at the device.
    return listed_entry(name, listed) ? plat::terminal_check::serial_line : plat::check_terminal_device(name);
}

QString serial_port_device(const QString& name, const QList<serial_port_entry>& listed) {
    if (const serial_port_entry* e = listed_entry(name, listed)) return e->location;
    // An unlisted name that passes the check is its own device path.
    return serial_port_check(name, listed) == plat::terminal_check::serial_line ? name : QString();
}

QString port_refusal_text(const QString& name, plat::terminal_check why) {
    // First argument of each lookup below, ahead of the key and the English and Chinese texts.
    const QString text = QStringLiteral("Text");
    QString reason;
    switch (why) {
    case plat::terminal_check::serial_line:
        break;
    case plat::terminal_check::missing:
        reason = language_text_or(text, QStringLiteral("NoSuchPort"), QStringLiteral("No such port"),
                                  QStringLiteral("没有这个串口"));
        break;
    case plat::terminal_check::not_a_terminal:
        reason = language_text_or(text, QStringLiteral("NotASerialPort"), QStringLiteral("Not a serial port"),
                                  QStringLiteral("不是串口"));
        break;
    case plat::terminal_check::no_permission:
        reason = language_text_or(text, QStringLiteral("NoPortPermission"),
                                  QStringLiteral("No permission to read and write this port"),
                                  QStringLiteral("没有读写此串口的权限"));
        break;
    }
    const QString head = text_unable_to_open() + name;
    // A taken name has no reason, so the text is the head alone.
    return reason.isEmpty() ? head : head + QLatin1Char('\n') + reason;
}

}  // namespace ledlink
