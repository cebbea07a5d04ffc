/*
 * Checks the text built from Windows version data. Each case is made with nt, and sometimes
 * withProduct, then turned into text by build_windows_version_text and compared whole with the
 * expected line, trailing spaces included. Versions the builder does not support, and data that
 * could not be read, must return their own result and leave the caller's text as it was. A last
 * case reads the running system through current_windows_version_data and passes only where that
 * system is a Windows 7 Ultimate Edition.
 */
#include "platform/winver.h"

#include <gtest/gtest.h>

using plat::VersionTextResult;
using plat::WindowsVersionData;

namespace {

// Fills only the fields given here; productInfo, platformId and serverR2Metric keep whatever
// WindowsVersionData sets by default, so cases that need them change the returned copy.
WindowsVersionData nt(int major, int minor, int build, int productType, int arch, std::uint32_t suite = 0,
                      QString sp = {}) {
    WindowsVersionData v;
    v.major = major;
    v.minor = minor;
    v.build = build;
    v.productType = productType;
    v.architecture = arch;
    v.suiteMask = suite;
    v.servicePack = sp;
    return v;
}

// Takes the data by value and returns a changed copy, so it can wrap an nt(...) call inside the
// case table.
WindowsVersionData withProduct(WindowsVersionData v, std::uint32_t product) {
    v.productInfo = product;
    return v;
}

TEST(WindowsVersion, TextNamesProductEditionBitnessServicePackAndBuild) {
    // The R2 case needs serverR2Metric, which nt does not set, so it is built before the table.
    WindowsVersionData r2 = nt(5, 2, 3790, 3, 0, 0x2, "Service Pack 2");
    r2.serverR2Metric = 1;
    struct Case {
        WindowsVersionData data;
        const char* text;
    };
    const Case cases[] = {
        {withProduct(nt(6, 1, 7601, 1, 9, 0, "Service Pack 1"), 1),
         "Microsoft Windows 7 Ultimate Edition, 64-bit Service Pack 1 (build 7601)   "},
        {withProduct(nt(6, 1, 7600, 1, 0), 48), "Microsoft Windows 7 Unknown, 32-bit (build 7600)   "},
        {withProduct(nt(6, 1, 7600, 3, 9), 25),
         "Microsoft Windows 7 Small Business Server Premium Edition, 64-bit (build 7600)   "},
        {withProduct(nt(6, 2, 9200, 1, 9), 4), "Microsoft Enterprise Edition, 64-bit (build 9200)   "},
        {withProduct(nt(6, 0, 6002, 1, 0, 0, "Service Pack 2"), 3),
         "Microsoft Windows Vista Home Premium Edition, 32-bit Service Pack 2 (build 6002)   "},
        {withProduct(nt(6, 0, 6001, 3, 6), 15),
         "Microsoft Windows Server 2008 Enterprise Edition for Itanium-based Systems (build 6001)   "},
        {nt(6, 0, 6000, 1, 0), "Microsoft Windows Vista Unknown, 32-bit (build 6000)   "},
        {withProduct(nt(6, 1, 7600, 1, 9), 5), "Microsoft Windows 7 Unknown, 64-bit (build 7600)   "},
        {nt(5, 1, 2600, 1, 0, 0x200, "Service Pack 3"),
         "Microsoft Windows XP Home Edition Service Pack 3 (build 2600)   "},
        {nt(5, 1, 2600, 1, 9), "Microsoft Windows XP Professional (build 2600)   "},
        {r2, "Microsoft Windows Server 2003 R2, Enterprise Edition Service Pack 2 (build 3790)   "},
        {nt(5, 2, 3790, 3, 0, 0x2000), "Microsoft Windows Storage Server 2003Standard Edition (build 3790)   "},
        {nt(5, 2, 3790, 1, 9), "Microsoft Windows XP Professional x64 Edition (build 3790)   "},
        {nt(5, 2, 3790, 2, 9, 0x82), "Microsoft Windows Server 2003, Datacenter x64 Edition (build 3790)   "},
        {nt(5, 2, 3790, 3, 9, 0x2), "Microsoft Windows Server 2003, Enterprise x64 Edition (build 3790)   "},
        {nt(5, 2, 3790, 3, 9), "Microsoft Windows Server 2003, Standard x64 Edition (build 3790)   "},
        {nt(5, 2, 3790, 3, 6, 0x2),
         "Microsoft Windows Server 2003, Enterprise Edition for Itanium-based Systems (build 3790)   "},
        {nt(5, 2, 3790, 3, 6), "Microsoft Windows Server 2003,  (build 3790)   "},
        {nt(5, 2, 3790, 3, 0, 0x4080), "Microsoft Windows Server 2003, Compute Cluster Edition (build 3790)   "},
        {nt(5, 2, 3790, 3, 0, 0x400), "Microsoft Windows Server 2003, Web Edition (build 3790)   "},
        {nt(5, 0, 2195, 1, 0, 0x80), "Microsoft Windows 2000 Professional (build 2195)   "},
        {nt(5, 0, 2195, 3, 0, 0x82), "Microsoft Windows 2000 Datacenter Server (build 2195)   "},
        {nt(5, 0, 2195, 3, 0, 0x2), "Microsoft Windows 2000 Advanced Server (build 2195)   "},
        {nt(5, 0, 2195, 2, 0), "Microsoft Windows 2000 Server (build 2195)   "},
    };
    for (const auto& c : cases) {
        // The text starts as something else, so the comparison below shows it is replaced whole,
        // not appended to.
        QString text = "old";
        EXPECT_EQ(plat::build_windows_version_text(c.data, &text), VersionTextResult::Text);
        // Compared in full, so the three spaces after the build number are part of what is
        // checked.
        EXPECT_EQ(text, c.text);
    }
}

TEST(WindowsVersion, OldOrUnreadableVersionsLeaveTheTextAlone) {
    WindowsVersionData win98 = nt(4, 10, 1998, 1, 0);
    win98.platformId = 1;
    // Version 4.0 with the default platform id, and 4.10 with platformId 1, must both be refused
    // as Unsupported.
    for (const auto& v : {nt(4, 0, 1381, 1, 0), win98}) {
        QString text = "old";
        EXPECT_EQ(plat::build_windows_version_text(v, &text), VersionTextResult::Unsupported);
        EXPECT_EQ(text, "old");
    }
    QString text = "old";
    // No data at all gives a different result from data too old to name.
    EXPECT_EQ(plat::build_windows_version_text(std::nullopt, &text), VersionTextResult::Unreadable);
    EXPECT_EQ(text, "old");
}

TEST(WindowsVersion, RunningSystemReadsLikeWindows7) {
    auto data = plat::current_windows_version_data();
    ASSERT_TRUE(data.has_value());
    QString text;
    ASSERT_EQ(plat::build_windows_version_text(data, &text), VersionTextResult::Text);
    // Passes only where the running system reports itself as Windows 7 Ultimate; the tail must
    // carry the build the data gives.
    EXPECT_TRUE(text.startsWith("Microsoft Windows 7 Ultimate Edition")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" (build %1)   ").arg(data->build))) << text.toStdString();
    EXPECT_GT(data->build, 0);
}

}  // namespace
