#pragma once
// Which device a serial port name stands for. A name is taken when the port
// list holds it (by name, case aside, or by its device path) or when it is
// itself the path of a serial line (a pseudo-terminal, a
// /dev/serial/by-id/... link; platform/terminal_device.h): the names an
// operator types and a project stores pass through here before anything is
// opened, nothing is opened to decide, and nothing else (a file, a disk, a
// pipe) is ever opened as a port.
#include <QList>
#include <QString>

#include "link/link_transport.h"
#include "platform/terminal_device.h"

namespace ledlink {

// serial_line when the name is taken, else why it is refused.
plat::terminal_check serial_port_check(const QString& name, const QList<serial_port_entry>& listed);
// The device to open for the name; empty when the name is refused.
QString serial_port_device(const QString& name, const QList<serial_port_entry>& listed);
// What the operator is told of a refused name: the "cannot open" text, the
// name and why.
QString port_refusal_text(const QString& name, plat::terminal_check why);

}  // namespace ledlink
