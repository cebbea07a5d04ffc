#pragma once
// Which device a serial port name stands for. A name is taken when the port
// list holds it (by name, case aside, or by its device path) or when it is
// itself the path of a terminal device (a pseudo-terminal, a
// /dev/serial/by-id/... link): the names an operator types and a project
// stores pass through here before anything is opened, and nothing else
// (a file, a disk, a pipe) is ever opened as a port.
#include <QList>
#include <QString>

#include "link/link_transport.h"

namespace ledlink {

// The device to open for the name; empty when the name is refused.
QString serial_port_device(const QString& name, const QList<serial_port_entry>& listed);

}  // namespace ledlink
