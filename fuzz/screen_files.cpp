// Screen set-up files that come with the program or from other people: the
// first byte picks what the rest is: the controller description ("led.ctl"),
// a scan file, or a scan folder's "order.ini" beside two scan files.
#include "fuzz_support.h"

#include "link/scan_files.h"
#include "model/controller_description.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    if (size == 0) return 0;
    const QByteArray bytes = fuzz::bytesOf(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        const ledctl::controller_description file(fuzz::writeScratch(QStringLiteral("led.ctl"), bytes));
        for (const QString& type : file.type_names()) {
            file.capabilities(type);
            file.type_id_for_name(type, -1);
        }
        file.default_type();
        file.default_module();
        file.type_name_for_id(1, QString());
        break;
    }
    case 1: {
        QByteArray head;
        if (scanfile::read_scan_head(fuzz::writeScratch(QStringLiteral("input.zx"), bytes), &head) ==
            scanfile::scan_check::ok)
            scanfile::scan_description(head);
        break;
    }
    default: {
        QDir().mkpath(fuzz::scratch() + QStringLiteral("zx"));
        fuzz::writeScratch(QStringLiteral("zx/order.ini"), bytes);
        QByteArray scan(scanfile::scan_size, 'A');
        fuzz::writeScratch(QStringLiteral("zx/a.zx"), scan);
        fuzz::writeScratch(QStringLiteral("zx/b.zx"), scan);
        QStringList names, descriptions;
        scanfile::list_scan_files(fuzz::scratch() + QStringLiteral("zx/"), QStringLiteral("*.zx"), &names,
                                  &descriptions);
        break;
    }
    }
    return 0;
}
