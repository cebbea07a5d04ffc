// Controller program and font downloads against the fake controller: the
// program file's checks, the scrambled blocks byte by byte against the
// scrambling worked out here, the external-flash frames, the font blocks,
// every refusal before the first frame, files too large to read and files
// that change while they are sent.
#include <sys/stat.h>

#include "firmware_fixture.h"
#include "link/firmware_file.h"
#include "link/frames.h"

using namespace firmware;
using namespace firmwaretest;

namespace {

// Keeps, in recorded order, only the fake controller's frames whose first command byte is `c0`, so
// each test can look at one frame family (0xB0 scrambled blocks, 0xB1 their control frames,
// 0xB2/0xB3 flash, 0xC0/0xC2 fonts) on its own.
QList<fake::frame_record> frames_of(const fake::FakeController& f, std::uint8_t c0) {
    QList<fake::frame_record> out;
    for (const fake::frame_record& r : f.frames())
        if (r.cmd[0] == c0) out << r;
    return out;
}

// Renders the four command bytes as upper-case two-digit hex joined by spaces, e.g. {0xB3, 0x04,
// 0, 0} gives "B3 04 00 00", so expectations read like the frames themselves.
QString cmd_text(const fake::frame_record& r) {
    return QString::asprintf("%02X %02X %02X %02X", r.cmd[0], r.cmd[1], r.cmd[2], r.cmd[3]);
}

}  // namespace

// Flipping bit 0x10 of header byte 2000 leaves the size and the fields alone but makes the whole
// file's XOR non-zero, so that row gets only "File Type Error!"; 2047 bytes is one short of the
// 2048-byte header.
TEST(FirmwareFile, ChecksTellWhatIsWrong) {
    const QByteArray good = program_file(0x21, 100);
    QByteArray bad_check = good;
    bad_check[2000] = char(bad_check[2000] ^ 0x10);
    struct row {
        const char* what;
        QByteArray file;
        int expected;
        update_kind kind;
        QStringList lines;
    } rows[] = {
        {"good",
         good,
         0x21,
         update_kind::scrambled,
         {"Controller type : KT-R5", "Ver : V1.02", "Date/Time : 2024-05-06 10:00"}},
        {"other type",
         good,
         0x121,
         update_kind::scrambled,
         {"Controller type : KT-R5", "Ver : V1.02", "Date/Time : 2024-05-06 10:00"}},
        {"type unmatch", good, 0x22, update_kind::flash, {"Controller type : KT-R5", "Controller type unmatch !!!"}},
        {"bad check", bad_check, 0x21, update_kind::scrambled, {"File Type Error!"}},
        {"no whole header", good.left(2047), 0x21, update_kind::scrambled, {"文件大小错误!"}},
    };
    // Each row's `what` labels its failure, so one bad row does not hide the others.
    for (const row& r : rows)
        EXPECT_EQ(description_lines(check_program(r.file, r.expected, r.kind)), r.lines) << r.what;
}

// The same size passes the scrambled check: with 1024-byte blocks its 32 MiB body is only 32768
// blocks.
TEST(FirmwareFile, TheLastBlockNumberMustFitSixteenBits) {
    // 65536 full flash blocks would end with block 65536.
    QByteArray f(2048 + 512 * 65536, '\0');
    // Everything else is zero, so type code 5 at byte 20 and check byte 5 at byte 9 XOR to 0: a
    // valid file of type 5.
    f[9] = f[20] = 5;
    EXPECT_EQ(check_program(f, 5, update_kind::flash).result, program_check::too_large);
    EXPECT_EQ(check_program(f, 5, update_kind::scrambled).result, program_check::ok);
    // Dropping one trailing zero keeps the XOR at 0 and leaves 65536 blocks numbered 0 to 65535,
    // the last of 511 bytes, so the last number fits 16 bits.
    f.chop(1);
    EXPECT_EQ(check_program(f, 5, update_kind::flash).result, program_check::ok);
}

// The limit in the message is 2048 + 65535 × 1024 + 1023 = 67110911, the header plus the most the
// scrambled update's 16-bit block numbers can carry.
TEST(FirmwareFile, AFileTooLargeForAnyUpdateIsRefusedUnread) {
    QTemporaryDir dir;
    // One byte beyond the largest, and 40 GiB: refused by their size alone
    // (reading either whole would take all the memory there is).
    for (const qint64 size : {max_program_file_size + 1, qint64(40) << 30}) {
        SCOPED_TRACE(size);
        // Sparse, so even the 40 GiB case costs no disk space; only its size is consulted.
        const QString path = sparse_file(dir.filePath("big.app"), size);
        program_summary summary;
        QString refusal;
        // Refused from the size alone: the header stays empty, meaning nothing was read.
        EXPECT_EQ(summarize_file(path, &summary, &refusal), program_check::too_large);
        EXPECT_TRUE(summary.header.isEmpty());
        // Named, with its size and the limit.
        const QString told =
            QStringLiteral(u"%1: 文件有 %2 字节, 超过升级所能传送的 67110911 字节").arg(path).arg(size);
        EXPECT_EQ(refusal, told);
        // Both update kinds report the generic size error line followed by the named refusal.
        for (update_kind kind : {update_kind::scrambled, update_kind::flash})
            EXPECT_EQ(description_lines(check_program_file(path, 0, kind)), QStringList({"文件大小错误!", told}));
        QByteArray bytes;
        refusal.clear();
        // The reading path refuses the same way and leaves the buffer empty, so no caller can get
        // a partial file.
        EXPECT_EQ(read_program_file(path, &bytes, &refusal), program_check::too_large);
        EXPECT_EQ(refusal, told);
        EXPECT_TRUE(bytes.isEmpty());
    }
    // The largest file that is read: the header, 65535 full scrambled
    // blocks and a last one of 1023 bytes (block number 65535). Its zeros
    // make a whole program of type 0; the flash update's 512-byte blocks
    // would need numbers beyond 16 bits for it.
    const QString largest = sparse_file(dir.filePath("largest.app"), 2048 + qint64(65535) * 1024 + 1023);
    program_summary summary;
    EXPECT_EQ(summarize_file(largest, &summary), program_check::ok);
    EXPECT_EQ(summary.header.size(), 2048);
    EXPECT_EQ(check_program_file(largest, 0, update_kind::scrambled).result, program_check::ok);
    // For flash the limit is 2048 + 65535 × 512 + 511 = 33556479, so the same 67110911-byte file
    // is too large there.
    const program_description flash = check_program_file(largest, 0, update_kind::flash);
    EXPECT_EQ(flash.result, program_check::too_large);
    EXPECT_EQ(flash.refusal, largest + QStringLiteral(u": 文件有 67110911 字节, 超过升级所能传送的 33556479 字节"));
}

// The generator yields 250, 251, …; 255 and 256 show up as 00 and 01, consistent with each value
// taken modulo 255, and the table holds 1024 values.
TEST(FirmwareFile, MaskTableValuesStayBelow255) {
    std::uint32_t next = 250;
    const QByteArray t = make_mask_table([&] { return next++; });
    ASSERT_EQ(t.size(), 1024);
    EXPECT_EQ(testsupport::hex("FA FB FC FD FE 00 01"), t.left(7));
}

TEST_F(FirmwareTest, ScrambledUpdateSendsTheBlocksAsWorkedOutHere) {
    use_tcp();
    const QByteArray program = program_file(0x21, 3072);
    QByteArray table(1024, '\0');
    // Table values (i × 37 + 11) mod 255 all lie below 255, like a real table, and are known here
    // so the scrambling can be worked out.
    for (int i = 0; i < 1024; ++i) table[i] = char((i * 37 + 11) % 255);
    options.mask_table = [&] { return table; };
    // The fake gets the same file, so it can work the blocks back; scrambled_program() is checked
    // against the body at the end.
    host.fake().set_firmware_key(program);

    EXPECT_EQ(update(update_kind::scrambled, file("a.app", program), 0x21), download_result::done);
    ASSERT_EQ(asker.questions.size(), 1);
    EXPECT_EQ(asker.boxes, QStringList{"升级完成!"});
    ASSERT_TRUE(wait_events(7));

    // Three control frames: sub-command 00 with one zero byte, 01 with the mask table, 03 with the
    // first 256 header bytes.
    const QList<fake::frame_record> control = frames_of(host.fake(), 0xB1);
    ASSERT_EQ(control.size(), 3);
    EXPECT_EQ(cmd_text(control[0]), "B1 00 00 00");
    EXPECT_EQ(control[0].data, testsupport::hex("00"));
    EXPECT_EQ(cmd_text(control[1]), "B1 01 00 00");
    EXPECT_EQ(control[1].data, table);
    EXPECT_EQ(cmd_text(control[2]), "B1 03 00 00");
    EXPECT_EQ(control[2].data, program.left(256));

    // A 3072-byte body gives three full 1024-byte blocks and then an empty block numbered 3 that
    // closes the transfer.
    const QList<fake::frame_record> blocks = frames_of(host.fake(), 0xB0);
    ASSERT_EQ(blocks.size(), 4);
    const auto H = [&](int i) { return std::uint8_t(program[i]); };
    const auto T = [&](int i) { return std::uint8_t(table[i]); };
    // `j` counts header key bytes used, modulo 256; it picks each block's two key offsets.
    int j = 0;
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(cmd_text(blocks[n]), QString::asprintf("B0 03 00 %02X", n));
        const int len = n < 3 ? 1024 : 0;
        ASSERT_EQ(blocks[n].data.size(), len) << n;
        // Every key index stays inside the 2048-byte header: k1, k2 ≤ 255 and i ≤ 1023 give at
        // most 768 + 255 + 511 = 1534 and 256 + 255 + 1023 = 1534.
        const int k1 = H(512 + j);
        const int k2 = H(512 + (j + 1) % 256);
        // Worked example for block 0: T(0) = 11, so m = T(267) = (267 × 37 + 11) mod 255 = 9890
        // mod 255 = 200.
        const std::uint8_t m = T(256 + T(0) + n % 512);
        for (int i = 0; i < len; ++i) {
            const std::uint8_t plain = std::uint8_t(program[2048 + 1024 * n + i]);
            const std::uint8_t key = i < 512 ? H(768 + k1 + i) : H(256 + k2 + i);
            ASSERT_EQ(std::uint8_t(blocks[n].data[i]), std::uint8_t(plain ^ key ^ m)) << n << " " << i;
        }
        // A full block uses two key bytes and a short or empty one uses one, so block 1 starts at
        // j = 2.
        j = (j + (len > 512 ? 2 : 1)) % 256;
    }
    EXPECT_EQ(blocks[0].cmd[1], 0x03);

    // 2.5 s after the start frame; block 0 is followed by 1 s twice.
    EXPECT_EQ(pauses, QList<int>({5, 5, 5, 5, 5, 10, 10}));
    // A default-built options object holds the controller's real pauses (five of 500 ms, then 1000
    // ms per block), so the fixture's 5 and 10 ms are a hundredth of them.
    const download_options controller;
    EXPECT_EQ(QList<int>({controller.start_pauses, controller.start_pause_ms, controller.block_pause_ms}),
              QList<int>({5, 500, 1000}));
    EXPECT_EQ(host.fake().scrambled_program(), program.mid(2048));
    EXPECT_TRUE(host.fake().errors().isEmpty()) << host.fake().errors().join('\n').toStdString();
}

// A 1000-byte body goes as a 512-byte block and a 488-byte block, numbered 0 and 1 in the last
// command byte.
TEST_F(FirmwareTest, FlashUpdateSendsPlainBlocksTheTextAndTheWholeHeader) {
    use_tcp();
    const QByteArray program = program_file(0x21, 1000);
    EXPECT_EQ(update(update_kind::flash, file("a.app", program), 0x21), download_result::done);
    ASSERT_TRUE(wait_events(8));
    const QList<fake::frame_record> blocks = frames_of(host.fake(), 0xB2);
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(cmd_text(blocks[1]), "B2 01 00 01");
    EXPECT_EQ(blocks[0].data, program.mid(2048, 512));
    EXPECT_EQ(blocks[1].data, program.mid(2560));

    // Six B3 frames: the announcement, sub-commands 04 to 07 carrying the 2048-byte header in four
    // 512-byte quarters, and 08 with one zero byte.
    const QList<fake::frame_record> control = frames_of(host.fake(), 0xB3);
    ASSERT_EQ(control.size(), 6);
    // The 18-character announcement, zero-padded to 512 bytes.
    QByteArray announcement = QByteArray("Update Firmware!!!") + QByteArray(512 - 18, '\0');
    EXPECT_EQ(cmd_text(control[0]), "B3 00 00 00");
    EXPECT_EQ(control[0].data, announcement);
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(cmd_text(control[1 + q]), QString::asprintf("B3 %02X 00 00", 4 + q));
        EXPECT_EQ(control[1 + q].data, program.mid(512 * q, 512));
    }
    EXPECT_EQ(cmd_text(control[5]), "B3 08 00 00");
    EXPECT_EQ(control[5].data, testsupport::hex("00"));
    // Only one block pause and no start pauses for the flash update.
    EXPECT_EQ(pauses, QList<int>({10}));
    // The fake's reassembled flash image equals the whole file, header included.
    EXPECT_EQ(host.fake().flash_program(), program);
    EXPECT_EQ(asker.boxes, QStringList{"升级完成!"});
    EXPECT_TRUE(host.fake().errors().isEmpty()) << host.fake().errors().join('\n').toStdString();
}

TEST_F(FirmwareTest, NothingIsSentForAFileThatFailsOrAnOperatorWhoSaysNo) {
    use_tcp();
    const QByteArray good = program_file(0x21, 600);
    QByteArray broken = good;
    broken[2100] = char(broken[2100] ^ 1);
    // Both update kinds must refuse unreadable, short, huge and declined files before any frame
    // goes out.
    const QList<update_kind> both = {update_kind::scrambled, update_kind::flash};
    // The external-flash update takes another type or check byte (below).
    const QList<update_kind> scrambled = {update_kind::scrambled};
    struct row {
        const char* what;
        QString path;
        int expected;
        bool answer;
        download_result result;
        QStringList boxes;
        QList<update_kind> kinds;
    } rows[] = {
        {"unreadable",
         dir.filePath("none.app"),
         0x21,
         true,
         download_result::refused,
         {"Error!\n" + dir.filePath("none.app") + QStringLiteral(u": 文件或文件夹不存在")},
         both},
        {"short",
         file("short.app", good.left(2000)),
         0x21,
         true,
         download_result::refused,
         {QStringLiteral(u"文件大小错误!\n%1: 文件只有 2000 字节, 不足控制卡程序头的 2048 字节")
              .arg(dir.filePath("short.app"))},
         both},
        {"huge",
         sparse_file(dir.filePath("huge.app")),
         0x21,
         true,
         download_result::refused,
         {QStringLiteral(u"文件大小错误!\n%1: 文件有 42949672960 字节, 超过升级所能传送的 67110911 字节")
              .arg(dir.filePath("huge.app"))},
         both},
        {"check byte",
         file("broken.app", broken),
         0x21,
         true,
         download_result::refused,
         {"File Type Error!\n" + dir.filePath("broken.app") +
          QStringLiteral(u": 校验字节(第 9 字节)为 0x%1, 其余字节的异或为 0x%2")
              .arg(QByteArray(1, good[9]).toHex().toUpper(), QByteArray(1, char(good[9] ^ 1)).toHex().toUpper())},
         scrambled},
        {"type",
         file("good.app", good),
         0x20,
         true,
         download_result::refused,
         {"Controller type : KT-R5\nController type unmatch !!!"},
         scrambled},
        {"declined", file("good.app", good), 0x21, false, download_result::cancelled, {}, both},
    };
    // Boxes are cleared and the answer set per run, so each row's expectations stand alone.
    for (const row& r : rows)
        for (update_kind kind : r.kinds) {
            asker.boxes.clear();
            asker.answer = r.answer;
            EXPECT_EQ(update(kind, r.path, r.expected), r.result) << r.what;
            EXPECT_EQ(asker.boxes, r.boxes) << r.what;
        }
    EXPECT_TRUE(status.texts.isEmpty());  // the link was never opened
    // No frame at all reached the fake for any row.
    EXPECT_TRUE(host.fake().frames().isEmpty());
}

// A file that fails its checks is asked about with the warning (Cancel the
// default, so that Enter does not flash it); a good one with the question.
TEST_F(FirmwareTest, FlashUpdateSendsAFileOfAnotherTypeOrWithAWrongCheckByte) {
    // Body flips in `broken` (bit 0x40 of body byte 552, seed 9) break only the XOR check; `other`
    // has a mismatched type code 0x22.
    use_tcp();
    const QByteArray other = program_file(0x22, 700);
    QByteArray broken = program_file(0x21, 700, 9);
    broken[2600] = char(broken[2600] ^ 0x40);
    const struct {
        const char* what;
        QByteArray file;
        QString asked;  // what the operator is asked about
        bool warned;
    } rows[] = {
        {"good", program_file(0x21, 700), "Ver : V1.02", false},
        {"other type", other, "Controller type : KT-R5\nController type unmatch !!!", true},
        {"check byte", broken, "File Type Error!", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Resetting the fake and the asker's lists keeps one row's frames and questions out of the
        // next.
        host.fake().reset();
        asker.questions.clear();
        asker.warnings.clear();
        asker.boxes.clear();
        EXPECT_EQ(update(update_kind::flash, file("a.app", r.file), 0x21), download_result::done);
        // Files that fail a check must go to the warning list and good ones to the plain question
        // list, and the other list must stay empty.
        const QStringList& asked = r.warned ? asker.warnings : asker.questions;
        EXPECT_EQ((r.warned ? asker.questions : asker.warnings).size(), 0);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(r.asked)) << asked[0].toStdString();
        ASSERT_TRUE(wait_events(8));
        const QList<fake::frame_record> blocks = frames_of(host.fake(), 0xB2);
        ASSERT_EQ(blocks.size(), 2);
        EXPECT_EQ(blocks[0].data, r.file.mid(2048, 512));
        EXPECT_EQ(blocks[1].data, r.file.mid(2560));
        const QList<fake::frame_record> control = frames_of(host.fake(), 0xB3);
        ASSERT_EQ(control.size(), 6);
        // Even a mismatched or broken file sends its own 2048-byte header in the four header
        // frames.
        for (int q = 0; q < 4; ++q) EXPECT_EQ(control[1 + q].data, r.file.mid(512 * q, 512));
        EXPECT_EQ(host.fake().flash_program(), r.file);
        EXPECT_EQ(asker.boxes, QStringList{"升级完成!"});
        EXPECT_TRUE(host.fake().errors().isEmpty()) << host.fake().errors().join('\n').toStdString();
    }
}

// The body is read again as it goes out: a file changed or cut meanwhile ends
// the update before its closing frames, named with the reason. The file
// changes when the controller has taken block 0 and before it answers.
TEST_F(FirmwareTest, AFileThatChangesWhileItIsSentEndsTheUpdate) {
    // Serial, so the sender waits for each answer and the change lands between block 0 and block
    // 1; a 1500-byte body goes as 512, 512 and 476 bytes.
    use_serial();
    const QByteArray program = program_file(0x21, 1500);
    const QString changed = QStringLiteral(u"文件在发送过程中被改动");
    const struct {
        const char* what;
        std::function<void(const QString&)> change;
        QString reason;
    } rows[] = {
        {"a byte changed",
         [&](const QString& path) {
             QByteArray other = program;
             // Body byte 1200 lies in block 2, which has not gone out yet, so the change is found
             // only when that block is read again.
             other[2048 + 1200] = char(other[2048 + 1200] ^ 1);
             testsupport::writeFile(path, other);
         },
         changed},
        {"cut short", [](const QString& path) { QFile::resize(path, 2048 + 800); },
         QStringLiteral(u"现只有 2848 字节; 已发送 512 字节")},
        {"grown", [&](const QString& path) { testsupport::writeFile(path, program + "more"); }, changed},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        host.fake().reset();
        asker.boxes.clear();
        const QString path = file("a.app", program);
        // Fires once the fake logs block 0, before its answer releases the next block.
        when_controller_takes(QStringLiteral("flash block 0 "), [change = r.change, path] { change(path); });
        EXPECT_EQ(update(update_kind::flash, path, 0x21), download_result::read_failed);
        EXPECT_EQ(asker.boxes, QStringList{QStringLiteral(u"程序文件在升级过程中被改动或无法读取,升级未完成!\n") +
                                           path + ": " + r.reason});
        // At least block 0 went out, but none of the B3 frames, which come after the blocks.
        EXPECT_TRUE(frames_of(host.fake(), 0xB2).size() >= 1);
        EXPECT_TRUE(frames_of(host.fake(), 0xB3).isEmpty());
        // The serial port is released after the failed update.
        EXPECT_TRUE(port_opens_again());
    }
}

// Once the update has started (the operator reads the question), a FIFO or
// another program put in the checked file's place changes nothing: the
// bytes checked go out through the descriptor opened then, and nothing
// waits on the FIFO. The file rewritten in place instead is refused before
// the link opens.
TEST_F(FirmwareTest, AFileSwappedAfterTheStartSendsTheBytesChecked) {
    use_serial();
    const QByteArray program = program_file(0x21, 1500);
    const QString path = dir.filePath("a.app");
    const struct {
        const char* what;
        std::function<void()> swap;
        bool goes;
    } rows[] = {
        {"a FIFO",
         [path] {
             // The FIFO replaces the file under the same name while the question is open; a read
             // from it would block.
             QFile::remove(path);
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         },
         true},
        {"another program",
         [path] {
             // Removing first gives a new file under the same name, with other content (seed 4)
             // that still passes the checks.
             QFile::remove(path);
             ASSERT_TRUE(testsupport::writeFile(path, program_file(0x21, 1500, 4)));
         },
         true},
        {"rewritten in place", [path] { ASSERT_TRUE(testsupport::writeFile(path, program_file(0x21, 1500, 4))); },
         false},
    };
    for (const auto& r : rows)
        for (update_kind kind : {update_kind::scrambled, update_kind::flash}) {
            SCOPED_TRACE(r.what);
            host.fake().reset();
            host.fake().set_firmware_key(program);
            asker.boxes.clear();
            // Each run starts from a fresh regular file, since the previous run may have left a
            // FIFO or another program there.
            QFile::remove(path);
            ASSERT_TRUE(testsupport::writeFile(path, program));
            asker.while_asked = r.swap;
            // Preset to busy, so a callback that never comes shows up as a wrong result.
            download_result result = download_result::busy;
            // Bounded by a deadline, so a read stuck on the FIFO fails the test instead of hanging
            // it.
            testsupport::within_deadline("the update", [&] { result = update(kind, path, 0x21); });
            if (!r.goes) {
                EXPECT_EQ(result, download_result::refused);
                EXPECT_EQ(asker.boxes.join('|'),
                          "Error!\n" + path + QStringLiteral(u": 文件在选择之后已被改动, 请重新选择"));
                EXPECT_TRUE(host.fake().frame_log().isEmpty());
                continue;
            }
            EXPECT_EQ(result, download_result::done);
            EXPECT_EQ(asker.boxes, QStringList{"升级完成!"});
            // The controller got the original, checked bytes, not those of whatever replaced the
            // file.
            if (kind == update_kind::flash)
                EXPECT_EQ(host.fake().flash_program(), program);
            else
                EXPECT_EQ(host.fake().scrambled_program(), program.mid(2048));
            EXPECT_TRUE(host.fake().errors().isEmpty()) << host.fake().errors().join('\n').toStdString();
        }
    // Cleared so the swap does not run again in this test.
    asker.while_asked = nullptr;
    EXPECT_TRUE(port_opens_again());
}

TEST_F(FirmwareTest, AFrameWithoutAnswerEndsTheUpdateAndClosesTheLink) {
    use_serial();
    // The fake answers three frames and then answers none.
    host.fake().script_acks({fake::ack_action::accept_with(), fake::ack_action::accept_with(),
                             fake::ack_action::accept_with(), fake::ack_action::none(), fake::ack_action::none()});
    const QByteArray program = program_file(0x21, 3000);
    EXPECT_EQ(update(update_kind::scrambled, file("a.app", program), 0x21), download_result::send_failed);
    // The transport's own box, nothing more; no end frame went out.
    EXPECT_EQ(asker.boxes, QStringList{ledlink::text_send_failure()});
    // Only two B1 frames are in the fake's record.
    EXPECT_EQ(frames_of(host.fake(), 0xB1).size(), 2);
    // The status's last text is the transport's failure.
    EXPECT_EQ(status.texts.last(), ledlink::text_failed());  // closed behind the failure
}

TEST_F(FirmwareTest, FontGoesInBlocksOf512AndArrivesWhole) {
    use_tcp();
    // 1025 bytes of i × 7 (truncated to a byte) make blocks with different content, so a block out
    // of place would show.
    QByteArray font(1025, '\0');
    for (int i = 0; i < font.size(); ++i) font[i] = char(i * 7);
    const QString path = file("font.bin", font);
    EXPECT_EQ(download_font(font_kind::ascii, path), download_result::done);
    ASSERT_TRUE(wait_events(3));
    QStringList sizes;
    for (const fake::frame_record& r : frames_of(host.fake(), 0xC0))
        sizes << cmd_text(r) + QString(" %1").arg(r.data.size());
    // 1025 = 512 + 512 + 1, so three blocks numbered 0 to 2, the last carrying one byte.
    EXPECT_EQ(sizes, QStringList({"C0 00 00 00 512", "C0 00 00 01 512", "C0 00 00 02 1"}));
    EXPECT_EQ(host.fake().font(0xC0), font);
    // The progress maximum is the block count.
    EXPECT_EQ(view.maximum, 3);
    EXPECT_EQ(asker.boxes, QStringList{"发送完成!"});

    // The same file as GB2312 goes out under command byte 0xC2.
    EXPECT_EQ(download_font(font_kind::gb2312, path), download_result::done);
    ASSERT_TRUE(wait_events(6));
    EXPECT_EQ(host.fake().font(0xC2), font);
    // Font downloads take no pauses at all.
    EXPECT_TRUE(pauses.isEmpty());
}

TEST_F(FirmwareTest, AnEmptyOrShrunkFontIsAFailure) {
    use_serial();
    // An empty file and an empty path are both refused before the link opens, each with its own
    // box.
    EXPECT_EQ(download_font(font_kind::ascii, file("empty.bin", {})), download_result::refused);
    EXPECT_EQ(download_font(font_kind::ascii, QString()), download_result::refused);
    // One byte more than 65536 blocks of 512 can carry.
    const QString large = sparse_file(dir.filePath("large.bin"), 33554433);
    EXPECT_EQ(download_font(font_kind::ascii, large), download_result::refused);
    EXPECT_EQ(asker.boxes,
              QStringList(
                  {dir.filePath("empty.bin") + QStringLiteral(u": 字库文件为空,未发送!"), "请先选择文件",
                   large + QStringLiteral(u": 字库文件有 33554433 字节, 超过下载所能传送的 33554432 字节, 未发送!")}));
    EXPECT_TRUE(status.texts.isEmpty());

    asker.boxes.clear();
    const QString path = file("font.bin", QByteArray(1500, 'f'));
    // Cut while it is sent: once block 0 is in.
    when_controller_takes(QStringLiteral("font"), [path] { QFile::resize(path, 600); });
    EXPECT_EQ(download_font(font_kind::gb2312, path), download_result::read_failed);
    EXPECT_EQ(asker.boxes, QStringList{QStringLiteral(u"字库文件在发送过程中被改动或无法读取,发送未完成!\n") + path +
                                       QStringLiteral(u": 现只有 600 字节; 已发送 512 字节")});
    ASSERT_TRUE(wait_events(1));
    // Only block 0 of the GB2312 font reached the fake.
    EXPECT_EQ(frames_of(host.fake(), 0xC2).size(), 1);
}
