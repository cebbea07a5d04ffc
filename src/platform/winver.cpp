/*
 * Turns a WindowsVersionData record into the one-line English system name, and on Linux fills such
 * a record from uname. build_windows_version_text picks the product name by major and minor
 * version, then the edition, from the product info for version 6 or from the suite mask and
 * architecture for 5.2, then appends the service pack and build. current_windows_version_data
 * always describes a Windows 7 Ultimate workstation whose architecture and build come from the
 * running kernel, so passing its result to the builder yields a Windows 7 line. Both are free of
 * shared state.
 */
#include "winver.h"

#include <QRegularExpression>

#include <sys/utsname.h>

namespace plat {
namespace {

// Values of the architecture, product type and suite mask fields; each suite value is one bit
// tested with a mask.
constexpr int kWorkstation = 1;
constexpr int kArchX86 = 0, kArchIa64 = 6, kArchX64 = 9;
constexpr std::uint32_t kSuiteEnterprise = 0x2, kSuiteDatacenter = 0x80, kSuitePersonal = 0x200, kSuiteBlade = 0x400,
                        kSuiteStorageServer = 0x2000, kSuiteComputeServer = 0x4000;

// Maps a product info value to its edition name; a value with no case, including the 0 used when
// productInfo is absent, gives "Unknown".
QString editionText(std::uint32_t productType) {
    switch (productType) {
    case 1:
        return QStringLiteral("Ultimate Edition");
    case 2:
        return QStringLiteral("Home Basic Edition");
    case 3:
        return QStringLiteral("Home Premium Edition");
    case 4:
        return QStringLiteral("Enterprise Edition");
    case 6:
        return QStringLiteral("Business Edition");
    case 7:
        return QStringLiteral("Standard Edition");
    case 8:
        return QStringLiteral("Datacenter Edition");
    case 9:
        return QStringLiteral("Small Business Server");
    case 10:
        return QStringLiteral("Enterprise Edition");
    case 11:
        return QStringLiteral("Starter Edition");
    case 12:
        return QStringLiteral("Datacenter Edition (core installation)");
    case 13:
        return QStringLiteral("Standard Edition (core installation)");
    case 14:
        return QStringLiteral("Enterprise Edition (core installation)");
    case 15:
        return QStringLiteral("Enterprise Edition for Itanium-based Systems");
    case 17:
        return QStringLiteral("Web Server Edition");
    case 18:
        return QStringLiteral("Cluster Server Edition");
    case 25:
        return QStringLiteral("Small Business Server Premium Edition");
    default:
        return QStringLiteral("Unknown");
    }
}

// Edition for a 5.2 server; Itanium is checked first and without the Datacenter or Enterprise bit
// yields an empty name, while x64 falls back to Standard x64.
QString server2003Edition(const WindowsVersionData& v) {
    const auto has = [&](std::uint32_t bit) { return (v.suiteMask & bit) != 0; };
    if (v.architecture == kArchIa64) {
        if (has(kSuiteDatacenter)) return QStringLiteral("Datacenter Edition for Itanium-based Systems");
        if (has(kSuiteEnterprise)) return QStringLiteral("Enterprise Edition for Itanium-based Systems");
        return {};
    }
    if (v.architecture == kArchX64) {
        if (has(kSuiteDatacenter)) return QStringLiteral("Datacenter x64 Edition");
        if (has(kSuiteEnterprise)) return QStringLiteral("Enterprise x64 Edition");
        return QStringLiteral("Standard x64 Edition");
    }
    // For other architectures the bits are tried in this order, so a mask with both the compute
    // server and Datacenter bits names Compute Cluster Edition.
    if (has(kSuiteComputeServer)) return QStringLiteral("Compute Cluster Edition");
    if (has(kSuiteDatacenter)) return QStringLiteral("Datacenter Edition");
    if (has(kSuiteEnterprise)) return QStringLiteral("Enterprise Edition");
    if (has(kSuiteBlade)) return QStringLiteral("Web Edition");
    return QStringLiteral("Standard Edition");
}

}  // namespace

VersionTextResult build_windows_version_text(const std::optional<WindowsVersionData>& data, QString* text) {
    if (!data) return VersionTextResult::Unreadable;
    const WindowsVersionData& v = *data;
    // Only the NT family above major 4 gets text; an NT 4.0 record returns Unsupported and leaves
    // *text as it was.
    if (v.platformId != 2 || v.major <= 4) return VersionTextResult::Unsupported;

    const bool workstation = v.productType == kWorkstation;
    QString s = QStringLiteral("Microsoft ");
    if (v.major == 6) {
        // A minor other than 0 or 1 adds no product name, only the edition text.
        if (v.minor == 0)
            s += workstation ? QStringLiteral("Windows Vista ") : QStringLiteral("Windows Server 2008 ");
        else if (v.minor == 1)
            s += QStringLiteral("Windows 7 ");
        // A system without the product query has no edition to name.
        s += editionText(v.productInfo.value_or(0));
        // IA-64, ARM64 and unknown processors get no bitness suffix.
        if (v.architecture == kArchX64)
            s += QStringLiteral(", 64-bit");
        else if (v.architecture == kArchX86)
            s += QStringLiteral(", 32-bit");
    } else if (v.major == 5 && v.minor == 2) {
        if (v.serverR2Metric != 0)
            s += QStringLiteral("Windows Server 2003 R2, ");
        else if (v.suiteMask & kSuiteStorageServer)
            s += QStringLiteral("Windows Storage Server 2003");
        else if (workstation && v.architecture == kArchX64)
            s += QStringLiteral("Windows XP Professional x64 Edition");
        else
            s += QStringLiteral("Windows Server 2003, ");
        // Workstations, including XP Professional x64, get no edition appended here.
        if (!workstation) s += server2003Edition(v);
    } else if (v.major == 5 && v.minor == 1) {
        s += QStringLiteral("Windows XP ");
        s += (v.suiteMask & kSuitePersonal) ? QStringLiteral("Home Edition") : QStringLiteral("Professional");
    } else if (v.major == 5 && v.minor == 0) {
        s += QStringLiteral("Windows 2000 ");
        if (workstation)
            s += QStringLiteral("Professional");
        else if (v.suiteMask & kSuiteDatacenter)
            s += QStringLiteral("Datacenter Server");
        else if (v.suiteMask & kSuiteEnterprise)
            s += QStringLiteral("Advanced Server");
        else
            s += QStringLiteral("Server");
    }
    // For example "Service Pack 1" becomes " Service Pack 1" after the edition.
    if (!v.servicePack.isEmpty()) s += ' ' + v.servicePack;
    // The text ends with the closing parenthesis followed by three spaces, and callers receive it
    // that way.
    s += QStringLiteral(" (build %1)   ").arg(v.build);
    *text = s;
    return VersionTextResult::Text;
}

// The product fields set below make the builder take its version 6.1 workstation path, which
// yields "Windows 7 " followed by "Ultimate Edition".
std::optional<WindowsVersionData> current_windows_version_data() {
    // There is no Windows here. The project comment only needs a plausible,
    // stable line, so the running system is described as a Windows 7
    // Ultimate workstation of its own bitness, and the kernel release
    // (major.minor.patch) becomes the build number as
    // major * 1000000 + minor * 1000 + patch (5.10.209 -> 5010209).
    struct utsname u;
    // A failing uname gives nullopt, which the builder reports as Unreadable.
    if (uname(&u) != 0) return std::nullopt;
    WindowsVersionData v;
    v.platformId = 2;
    v.major = 6;
    v.minor = 1;
    v.productType = kWorkstation;
    v.productInfo = 1;
    const QString machine = QString::fromLatin1(u.machine);
    // Matches i386 through i686.
    static const QRegularExpression ix86(QStringLiteral("^i[3-6]86$"));
    if (machine == QLatin1String("x86_64"))
        v.architecture = kArchX64;
    else if (ix86.match(machine).hasMatch())
        v.architecture = kArchX86;
    else if (machine == QLatin1String("ia64"))
        v.architecture = kArchIa64;
    else if (machine == QLatin1String("aarch64"))
        v.architecture = 12;  // ARM64: no bitness is named
    else
        v.architecture = 0xFFFF;  // unknown processor
    // Missing minor or patch parts capture as empty strings, which toInt reads as 0, so a release
    // "6" gives build 6000000.
    static const QRegularExpression release(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const auto m = release.match(QString::fromLatin1(u.release));
    // Minor and patch are capped at 999 and major is taken modulo 2000, so "6.1234.5" gives
    // 6999005; with no leading digits the build stays 0.
    if (m.hasMatch())
        v.build = m.captured(1).toInt() % 2000 * 1000000 + qMin(m.captured(2).toInt(), 999) * 1000 +
                  qMin(m.captured(3).toInt(), 999);
    return v;
}

}  // namespace plat
