// Scan configuration files: which files are listed and in what order, their
// descriptions, the plain-name rule, and the send with its re-check.
#include <QDir>

#include "link/scan_files.h"
#include "link_fixture.h"
#include "platform/apppaths.h"
#include "test_support.h"

using namespace linktest;

namespace {

// A scan file of `size` bytes: bytes i & 0xFF from 96 on, the description at
// 32, byte 9 the XOR of the first 1536 bytes but itself (plus `check_error`).
QByteArray scan_bytes(const QByteArray& description, int size = 1536, int check_error = 0) {
    // Zero-filled, so bytes 0..95 stay zero except the description and byte 9.
    QByteArray b(size, '\0');
    // Each byte from 96 on holds its own index modulo 256: byte 300 holds 44.
    for (int i = 96; i < size; ++i) b[i] = char(i & 0xFF);
    // A 64-byte description fills 32..95 with no zero after it, so only the 64-byte cap can end it
    // when the file is listed.
    b.replace(32, description.size(), description);
    std::uint8_t x = 0;
    // Only the first 1536 bytes count and byte 9 is skipped, so for a 2000-byte file bytes
    // 1536..1999 do not change the check.
    for (int i = 0; i < 1536 && i < size; ++i)
        if (i != 9) x ^= std::uint8_t(b[i]);
    // Any nonzero check_error flips those bits of the stored check, so the file fails the check.
    if (size > 9) b[9] = char(x ^ check_error);
    return b;
}

// Points the program folder at a fresh temporary directory and makes its "zx/" folder, so each
// test writes only its own files there.
class ScanFiles : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The folder is set before programFile is asked for "zx/", so `folder` resolves inside the
        // temporary directory.
        plat::setProgramFolder(dir.path());
        folder = plat::programFile(QStringLiteral("zx/"));
        QDir().mkpath(folder);
    }
    void TearDown() override {
        // Cleared so later tests do not resolve paths into a directory that is removed with `dir`.
        plat::setProgramFolder(QString());
        LinkTest::TearDown();
    }
    void put(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(testsupport::writeFile(folder + name, bytes));
    }
    void list() { scanfile::list_scan_files(folder, QStringLiteral("*.zx"), &names, &descriptions); }
    // Wraps the callback-based send_scan_file; answer_of waits for the value passed to `done` and
    // returns it.
    scanfile::scan_send_result send(const QString& path) {
        return answer_of<scanfile::scan_send_result>([&](auto done) { scanfile::send_scan_file(*link, path, done); });
    }

    QTemporaryDir dir;
    QString folder;
    QStringList names, descriptions;
};

TEST_F(ScanFiles, OrderFileFirstThenTheRestAndBadFilesLeftOut) {
    put("a.zx", scan_bytes("P10-A"));
    put("b.zx", scan_bytes("P10-B"));
    put("c.zx", scan_bytes("P10-C", 2000));
    // One byte short of 1536, so this file is left out of the listing.
    put("short.zx", scan_bytes("Short", 1535));
    // Wrong check byte, so this file is left out.
    put("bad.zx", scan_bytes("Bad", 1536, 0x01));
    // A description holding a path is not listed.
    put("evil.zx", scan_bytes("../../x"));
    // Matches no "*.zx" filter, so it is not listed whatever its content.
    put("notes.txt", scan_bytes("Txt"));
    // A folder whose name matches the filter is not listed.
    QDir().mkpath(folder + "dir.zx");
    // A count no loop could walk; names in other letter case; one missing.
    put("order.ini", "[Order]\r\ncounts=2147483647\r\n0=C.ZX\r\n1=missing.zx\r\n7=b.Zx\r\n");
    // Preset so the test shows the listing replaces the list instead of appending to it.
    names << "stale";
    list();
    // c.zx and b.zx are found through the order.ini entries despite the letter case and the gap in
    // keys; the missing name adds nothing; a.zx, not named there, follows them.
    EXPECT_EQ(names, QStringList({"c.zx", "b.zx", "a.zx"}));
    EXPECT_EQ(descriptions, QStringList({"P10-C", "P10-B", "P10-A"}));
}

TEST_F(ScanFiles, DescriptionsEndAtZeroOrAfter64BytesOnACharacterBoundary) {
    const QByteArray full(64, 'D');
    // Exactly 64 bytes: the cap keeps all of them.
    put("full.zx", scan_bytes(full));
    // 63 ASCII bytes and the lead byte of "显" (CF D4): the cut half goes.
    put("cut.zx", scan_bytes(QByteArray(63, 'E') + "\xCF\xD4"));
    // A GBK description; the listing must decode it to the text expected below.
    put("gbk.zx", scan_bytes("\xCD\xA8\xD3\xC3P10\xB5\xA5\xBA\xEC"));
    // Fixes the order so the descriptions can be compared by position.
    put("order.ini", "[Order]\r\ncounts=3\r\n0=full.zx\r\n1=cut.zx\r\n2=gbk.zx\r\n");
    list();
    EXPECT_EQ(descriptions, QStringList({QString(64, 'D'), QString(63, 'E'), QStringLiteral("通用P10单红")}));
}

TEST_F(ScanFiles, ModuleTypeNamesAFileOnlyAsAPlainName) {
    // A plain name maps to the zx folder, the name and ".zx".
    EXPECT_EQ(scanfile::scan_file_for_type(QStringLiteral("通用P10单红")), folder + QStringLiteral("通用P10单红.zx"));
    // Empty, parent, slash, backslash, drive-colon and ".." names all give an empty string; `<<
    // bad` names the failing case.
    for (const char* bad : {"", "../led", "a/b", "a\\b", "C:x", ".."})
        EXPECT_EQ(scanfile::scan_file_for_type(QString::fromUtf8(bad)), QString()) << bad;
}

TEST_F(ScanFiles, SendsTheFirst1536BytesInThreeBlocksThenPlay) {
    use_tcp();
    // 2000 bytes, yet only the first 1536 go out, as three 512-byte blocks whose command codes
    // differ in the last byte (00, 01, 02), followed by one play command.
    const QByteArray bytes = scan_bytes("P10", 2000);
    put("p.zx", bytes);
    EXPECT_EQ(send(folder + "p.zx"), scanfile::scan_send_result::sent);
    // Waits until the fake has recorded all four commands before comparing.
    ASSERT_TRUE(wait_events(4));
    const QStringList expected = {
        "cmd 90090100 " + QString::fromLatin1(bytes.mid(0, 512).toHex()),
        "cmd 90090101 " + QString::fromLatin1(bytes.mid(512, 512).toHex()),
        "cmd 90090102 " + QString::fromLatin1(bytes.mid(1024, 512).toHex()),
        "cmd a2000000 01",
    };
    EXPECT_EQ(host.fake().events(), expected);
    EXPECT_TRUE(host.fake().errors().isEmpty()) << host.fake().errors().join('\n').toStdString();
    // Success is reported with exactly one box.
    EXPECT_EQ(notifier.boxes, QStringList({QStringLiteral("发送参数成功!")}));
}

TEST_F(ScanFiles, FileChangedSinceListingIsRefusedAndNothingSent) {
    use_tcp();
    put("p.zx", scan_bytes("P10"));
    list();
    ASSERT_EQ(names, QStringList({"p.zx"}));
    // Counts ended transfers, to show that no refusal starts one.
    QSignalSpy transfers(link.get(), &link_context::transfer_finished);
    // Rewritten after the listing: 1000 bytes now, so the re-check at send refuses it.
    put("p.zx", scan_bytes("P10").left(1000));
    EXPECT_EQ(send(folder + "p.zx"), scanfile::scan_send_result::refused);
    // Bit 0x80 flips the check byte.
    put("q.zx", scan_bytes("Q", 1536, 0x80));
    EXPECT_EQ(send(folder + "q.zx"), scanfile::scan_send_result::refused);
    // Never written, so the file cannot be opened; this is the third box checked below.
    EXPECT_EQ(send(folder + "gone.zx"), scanfile::scan_send_result::refused);
    // Each of the three refusals shows exactly one box.
    ASSERT_EQ(notifier.boxes.size(), 3);
    EXPECT_TRUE(notifier.boxes[0].contains(folder + "p.zx"));
    EXPECT_EQ(notifier.boxes[2], QStringLiteral("无法打开扫描参数配置文件 %1 !").arg(folder + "gone.zx"));
    // No transfer started: none holds the link, none ended.
    EXPECT_FALSE(link_in_use(*link));
    EXPECT_EQ(transfers.count(), 0);
}

TEST_F(ScanFiles, LinkThatFailsToOpenSaysSo) {
    put("p.zx", scan_bytes("P10"));
    // No use_tcp or use_serial, and a port name the fixture does not provide, so the link cannot
    // open.
    card.Screen_Com = QStringLiteral("COM9");
    EXPECT_EQ(send(folder + "p.zx"), scanfile::scan_send_result::link_failed);
    EXPECT_EQ(notifier.boxes, QStringList({QStringLiteral("通信错误,请检查串口连接!")}));
}

// Our shipped files pass the listing and their descriptions name them.
TEST(ShippedScanFiles, ListedInOrderAndNamedByTheirDescriptions) {
    QStringList names, descriptions;
    // Reads the files kept in the source tree, with no fixture and no temporary folder.
    scanfile::list_scan_files(QStringLiteral(LED_SOURCE_DIR "/data/zx/"), QStringLiteral("*.zx"), &names,
                              &descriptions);
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(descriptions.first(), QStringLiteral("通用P10单红"));
    // Each shipped file's name is its description followed by ".zx".
    for (int i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], descriptions[i] + ".zx");
}

}  // namespace
