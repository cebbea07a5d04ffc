// The preview player's reader on play files built here byte by byte: an 8 x 2
// single-colour screen with a page item of two pages and an empty festival
// item, as a program file with its item files and as a bundle; then one
// fault at a time.
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "play_reader.h"
#include "test_support.h"

using testsupport::hex;

namespace {

QByteArray zeros(int n) { return QByteArray(n, '\0'); }

// Stores the check byte at offset 9: the XOR of every other byte.
QByteArray with_check(QByteArray b) {
    // Byte 9 is cleared first so its old value does not enter the XOR; storing the result makes
    // the XOR of the whole buffer zero.
    b[9] = 0;
    char x = 0;
    for (char c : b) x ^= c;
    b[9] = x;
    return b;
}

// 176 bytes: header 32, name 64, schedule 16, then 64 more. The item count sits at offset 161,
// which the fault table changes, and the entries follow from offset 176.
QByteArray program_head(int count) {
    return hex("67 75 69 5F 73 66 70 6C 00 00 00 02 00 41 00 00") + zeros(16)  // header
           + hex("50 00") + zeros(62)                                          // name "P"
           + zeros(16)                                                         // schedule
           + hex("00 08 00 02 00 03 00 01 01 00") + zeros(6) + hex("01") + zeros(31) + hex("EE") +
           QByteArray(1, char(count)) + hex("00 00 00 00 00 08 00 02") + zeros(6);
}

// 32 bytes each: the item's size is the four bytes at offset 10 and its name the 16 zero-padded
// bytes at offset 16, so in the program entry 0 begins at 176 and entry 1 at 208.
QByteArray entry(char letter, const char* size, const char* name) {
    QByteArray field(name);
    field += zeros(16 - field.size());
    return hex("AA") + QByteArray(1, letter) + hex("00 00 00 00 00 08 00 02") + hex(size) + hex("01 00") + field;
}

// 150 (0x96) bytes: header 32, name 64, a 32-byte block from offset 96, a 16-byte file record,
// then two 3-byte pages.
QByteArray page_item() {
    return hex("67 75 69 5F 73 66 70 6C 00 00 00 03 42 41 00 00") + zeros(16)  // header 'B'
           + hex("57 00") + zeros(62)                                          // name "W"
           + hex("00 08 00 02 00 02 01 00 01 00 00 00 02") + zeros(19)         // block
           + hex("CC 00 01 01 00 00 05 00 00") + zeros(7)                      // file record, stay 5
           + hex("AA 81 18")                                                   // page 1
           + hex("AA FF 00");                                                  // page 2
}

// A program of exactly 240 bytes naming pnl1.pnl as a 150-byte 'B' item and pnl2.pnl as an empty
// 'U' item; with_pnl2 false leaves pnl2.pnl unwritten.
struct play_files {
    QByteArray program =
        with_check(program_head(2) + entry('B', "00 00 00 96", "pnl1.pnl") + entry('U', "00 00 00 00", "pnl2.pnl"));
    QByteArray pnl1 = page_item();
    QByteArray pnl2;
    bool with_pnl2 = true;
};

// The same program as one bundle: entries pointing at offsets 240 and 390.
QByteArray bundle() {
    QByteArray e1 = entry('B', "00 00 00 96", "pnl1.pnl");
    QByteArray e2 = entry('U', "00 00 00 00", "pnl2.pnl");
    // Bytes 14 to 19 of each entry are overwritten, so the first four bytes of the name field hold
    // the item's offset in the bundle: 0xF0 = 240, just past the table, and 0x186 = 390 = 240 +
    // 150.
    e1.replace(14, 6, hex("02 00 00 00 00 F0"));
    e2.replace(14, 6, hex("02 00 00 00 01 86"));
    return with_check(program_head(2) + e1 + e2 + page_item());
}

class PlayReaderTest : public ::testing::Test {
protected:
    bool read(const play_files& f, player::play_program* out, QString* error) {
        // Each read gets a fresh run<n> folder, so a file written for an earlier row, such as
        // pnl2.pnl, cannot satisfy a row that leaves it out.
        const QString dir = folder.path() + QStringLiteral("/run%1/").arg(++runs);
        EXPECT_TRUE(testsupport::writeFile(dir + "pnl1.pnl", f.pnl1));
        if (f.with_pnl2) {
            EXPECT_TRUE(testsupport::writeFile(dir + "pnl2.pnl", f.pnl2));
        }
        EXPECT_TRUE(testsupport::writeFile(dir + "prg1.prg", f.program));
        return player::read_play_file(dir + "prg1.prg", out, error);
    }
    QTemporaryDir folder;
    int runs = 0;
};

}  // namespace

TEST_F(PlayReaderTest, AProgramFileAndItsBundleReadAlike) {
    // Guards the fixture's sizes, on which the offsets in the fault table depend.
    ASSERT_EQ(play_files().program.size(), 240);
    ASSERT_EQ(page_item().size(), 0x96);
    for (bool as_bundle : {false, true}) {
        player::play_program p;
        QString error;
        const bool ok =
            as_bundle ? player::read_play_bytes(bundle(), QString(), &p, &error) : read(play_files(), &p, &error);
        ASSERT_TRUE(ok) << error.toStdString();
        EXPECT_EQ(p.bundle, as_bundle);
        EXPECT_EQ(p.name, QStringLiteral("P"));
        EXPECT_EQ(QSize(p.width, p.height), QSize(8, 2));
        ASSERT_EQ(p.items.size(), 2);
        EXPECT_EQ(p.items[1].letter, 'U');
        EXPECT_TRUE(p.items[1].bytes.isEmpty());
        const player::play_item& b = p.items[0];
        ASSERT_TRUE(b.has_pages);
        EXPECT_EQ(p.page_count(), 2);
        ASSERT_EQ(b.pages.files.size(), 1);
        EXPECT_EQ(b.pages.files[0].stay, 5);
        EXPECT_EQ(b.pages.files[0].pages, 2);

        const QImage first = player::page_image(b.pages, 0);
        QString lit;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x) lit += first.pixel(x, y) == qRgb(255, 0, 0) ? '#' : '.';
        // Row 0 is page 1's first byte 0x81 read high bit first, and row 1 is its second byte
        // 0x18.
        EXPECT_EQ(lit, QStringLiteral("#......#...##..."));
        // Page 2's bytes FF 00 light all of row 0 and none of row 1.
        EXPECT_EQ(player::page_image(b.pages, 1).pixel(3, 0), qRgb(255, 0, 0));
        EXPECT_EQ(player::page_image(b.pages, 1).pixel(3, 1), qRgb(0, 0, 0));
    }
}

TEST_F(PlayReaderTest, EachFaultIsNamed) {
    struct row {
        const char* fault;
        std::function<void(play_files&)> spoil;
        const char* says;
    };
    // Changes one byte and then recomputes the check byte, so the intended fault is the only one
    // left.
    auto set_program_byte = [](int at, char value) {
        return [at, value](play_files& f) { f.program = with_check(f.program.replace(at, 1, QByteArray(1, value))); };
    };
    // At offset 161 a count of 3 asks for 176 + 96 = 272 bytes of table in a 240-byte file, and a
    // count of 1 makes the reader expect 176 + 32 = 208 bytes.
    const row rows[] = {
        {"magic", set_program_byte(0, 'G'), "program file: no header"},
        {"check byte", [](play_files& f) { f.program[9] = char(f.program[9] ^ 1); }, "program file: check byte"},
        {"more entries than bytes", set_program_byte(161, 3), "item table cut short"},
        {"fewer entries than bytes", set_program_byte(161, 1), "240 bytes where 208 were expected"},
        {"missing item", [](play_files& f) { f.with_pnl2 = false; }, "pnl2.pnl: missing"},
        {"name leaves the folder",
         [](play_files& f) { f.program = with_check(f.program.replace(176 + 16, 8, "../x.pnl")); }, "bad name"},
        {"item letter", [](play_files& f) { f.pnl1[12] = 'S'; }, "pnl1.pnl: letter S"},
        {"item size", [](play_files& f) { f.pnl1.chop(1); }, "149 bytes where the table says 150"},
        {"page count", [](play_files& f) { f.pnl1[96 + 5] = 3; }, "2 pages where the block says 3"},
        {"page cut short",
         [](play_files& f) {
             // The item is made one byte shorter and the table's low size byte (176 + 13) is set
             // to 0x95 = 149 to match, so the sizes agree and only the last page runs out.
             f.pnl1.chop(1);
             f.program = with_check(f.program.replace(176 + 13, 1, hex("95")));
         },
         "pnl1.pnl: page cut short"},
        {"page block", [](play_files& f) { f.pnl1[96 + 8] = 2; }, "page block does not add up"},
        {"festival item not empty", [](play_files& f) { f.pnl2 = "x"; }, "pnl2.pnl: 1 bytes where the table says 0"},
    };
    for (const row& r : rows) {
        play_files f;
        r.spoil(f);
        player::play_program p;
        QString error;
        EXPECT_FALSE(read(f, &p, &error)) << r.fault;
        // Each row only requires its phrase to appear somewhere in the error text.
        EXPECT_TRUE(error.contains(QString::fromUtf8(r.says))) << r.fault << ": " << error.toStdString();
    }

    QByteArray outside = bundle();
    // 176 + 32 + 16 is the second entry's offset field; 0x187 = 391, while the bundle is 390 bytes
    // long.
    outside.replace(176 + 32 + 16, 4, hex("00 00 01 87"));  // one past the end
    QString error;
    player::play_program p;
    EXPECT_FALSE(player::read_play_bytes(with_check(outside), QString(), &p, &error));
    EXPECT_TRUE(error.contains("outside the bundle")) << error.toStdString();
}
