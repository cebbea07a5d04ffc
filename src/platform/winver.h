#pragma once
// The one-line English name of the Windows version that goes into the comment
// at the head of project files, as a pure function of the version data.
#include <QString>
#include <cstdint>
#include <optional>

namespace plat {

struct WindowsVersionData {
    int platformId = 2;  // 2: the NT family
    int major = 0, minor = 0, build = 0;
    QString servicePack;  // "Service Pack 1", or empty
    std::uint32_t suiteMask = 0;
    int productType = 1;                       // 1: workstation
    int architecture = 0;                      // 0 x86, 6 IA-64, 9 x64
    std::optional<std::uint32_t> productInfo;  // from GetProductInfo, when present
    int serverR2Metric = 0;                    // GetSystemMetrics(89)
};

enum class VersionTextResult { Text, Unsupported, Unreadable };

// Builds the text; Unsupported leaves *text unchanged (the caller writes its
// comment without it). Never shows a message box.
VersionTextResult build_windows_version_text(const std::optional<WindowsVersionData>& data, QString* text);

// The version data of the running system (on Linux, a stand-in from the kernel
// release: the result reads like a Windows 7 text with the real build number).
std::optional<WindowsVersionData> current_windows_version_data();

}  // namespace plat
