// INI files in any encoding: every section and key read, then one value
// written and the file read again.
#include "fuzz_support.h"

#include "platform/profile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    const QString path = fuzz::writeScratch(QStringLiteral("input.ini"), fuzz::bytesOf(data, size));
    {
        plat::IniFile ini(path);
        for (const QString& section : ini.readSections())
            for (const QString& key : ini.readSection(section)) {
                ini.readString(section, key, QString());
                ini.readInteger(section, key, 0);
            }
        if (ini.writeString(QStringLiteral("fuzz"), QStringLiteral("key"), QStringLiteral("值 value")) &&
            plat::IniFile(path).readString(QStringLiteral("fuzz"), QStringLiteral("key"), QString()) !=
                QStringLiteral("值 value"))
            std::abort();
    }
    return 0;
}
