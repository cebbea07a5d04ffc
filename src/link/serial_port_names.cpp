#include "link/serial_port_names.h"

#include "platform/terminal_device.h"

namespace ledlink {

QString serial_port_device(const QString& name, const QList<serial_port_entry>& listed) {
    if (name.isEmpty()) return {};
    for (const serial_port_entry& e : listed)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0 || e.location == name) return e.location;
    return plat::is_terminal_device(name) ? name : QString();
}

}  // namespace ledlink
