/*
 * Tests plat::IniFile, a profile reader and writer, against files whose bytes the tests build or
 * spell out themselves. Each test writes a file into the fixture's temporary directory, opens
 * IniFile on it and checks what it reads, the exact bytes it writes back and what it refuses.
 * build() turns an ASCII template with {n} placeholders into file bytes from the hand-written word
 * table, so an expected rewrite can be built from a template and compared byte for byte with
 * readFile. The cases cover four encodings, case-insensitive and duplicated names, quoting,
 * deletion, refused text, the size limit, files changed by another writer and integer parsing.
 */
#include "platform/profile.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

using plat::IniFile;
using testsupport::hex;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The four file forms the tests build: Utf8Bom prefixes EF BB BF, and Utf16 is little-endian with
// an FF FE mark.
enum class Enc { Gbk, Utf8, Utf8Bom, Utf16 };

// Chinese words written out per encoding by hand, so the files do not depend
// on our own converters.
struct Word {
    // Each field is space-separated hex as testsupport::hex takes it, and the three fields spell
    // the same word.
    const char* gbk;
    const char* utf8;
    const char* utf16le;
};
// Indexed by the single digit after '{' in a template, so a template may use only {0} to {4}.
const Word kWords[] = {
    {"D3 EF D1 D4", "E8 AF AD E8 A8 80", "ED 8B 00 8A"},  // {0} 语言
    {"D6 D0 CE C4", "E4 B8 AD E6 96 87", "2D 4E 87 65"},  // {1} 中文
    {"CD A8 D3 C3 50 31 30 B5 A5 BA EC", "E9 80 9A E7 94 A8 50 31 30 E5 8D 95 E7 BA A2",
     "1A 90 28 75 50 00 31 00 30 00 55 53 A2 7E"},                             // {2} 通用P10单红
    {"C4 E3 BA C3", "E4 BD A0 E5 A5 BD", "60 4F 7D 59"},                       // {3} 你好
    {"CF D4 CA BE C6 C1", "E6 98 BE E7 A4 BA E5 B1 8F", "3E 66 3A 79 4F 5C"},  // {4} 显示屏
};

// File bytes from an ASCII template in which {n} stands for word n.
QByteArray build(const char* tmpl, Enc e) {
    QByteArray out;
    // The byte-order marks come first, so a template adds none of its own.
    if (e == Enc::Utf8Bom) out = hex("EF BB BF");
    if (e == Enc::Utf16) out = hex("FF FE");
    // Example: "k={1}" in UTF-16 gives 6B 00 3D 00 2D 4E 87 65, because each ASCII byte gets a
    // zero high byte but the word's bytes are added as they stand.
    for (const char* p = tmpl; *p; ++p) {
        if (*p == '{') {
            const Word& w = kWords[p[1] - '0'];
            out += hex(e == Enc::Gbk ? w.gbk : e == Enc::Utf16 ? w.utf16le : w.utf8);
            // A placeholder is three characters, "{n}": skipping two here and one in the loop's
            // step passes the closing brace unread.
            p += 2;
        } else {
            out += *p;
            if (e == Enc::Utf16) out += '\0';
        }
    }
    return out;
}

// Names the encoding for SCOPED_TRACE; the return after the switch covers a value outside the four
// enumerators.
const char* encName(Enc e) {
    switch (e) {
    case Enc::Gbk:
        return "GBK";
    case Enc::Utf8:
        return "UTF-8";
    case Enc::Utf8Bom:
        return "UTF-8 with BOM";
    case Enc::Utf16:
        return "UTF-16LE";
    }
    return "";
}

// Holds two sections named TYPE in different case, blanks and a tab around '=', quoted and empty
// values, a line with no '=', integer forms, a commented key and a section name padded inside its
// brackets, all with CRLF line breaks.
const char* kSample = "; {0} file\r\n"
                      "[TYPE]\r\n"
                      "c=2\r\n"
                      "0=KT-R5\r\n"
                      "1 = \"{1}\"\r\n"
                      "  Default moudle =  {2}\t\r\n"
                      "empty=\r\n"
                      "quoted=''\r\n"
                      "no value line\r\n"
                      "\r\n"
                      "[type]\r\n"
                      "C=9\r\n"
                      "extra=yes\r\n"
                      "[Message]\r\n"
                      "hello='  {3}  '\r\n"
                      "hex=0x1F\r\n"
                      "neg=-42\r\n"
                      "junk=12px\r\n"
                      "word=abc\r\n"
                      "; key=commented\r\n"
                      "[ {4} ]\r\n"
                      "{1}=1\r\n";

// Each test gets a fresh QTemporaryDir, removed with the fixture, and path() places a file inside
// it.
class Profile : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("test.ini")) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(Profile, ReadsTheSameValuesInEveryEncoding) {
    for (Enc e : {Enc::Gbk, Enc::Utf8, Enc::Utf8Bom, Enc::Utf16}) {
        SCOPED_TRACE(encName(e));
        // Named by the enum's value, so each encoding reads its own file.
        const QString file = path(QStringLiteral("sample_%1.ini").arg(int(e)));
        ASSERT_TRUE(writeFile(file, build(kSample, e)));
        IniFile ini(file);

        struct Case {
            const char16_t* section;
            const char16_t* key;
            const char16_t* expected;
        };
        // Section and key match without regard to case and with blanks trimmed; a value is
        // trimmed, then one pair of enclosing quotes is removed, keeping the blanks inside them.
        const Case strings[] = {
            {u"TYPE", u"c", u"2"},  // the first of two same-named sections wins
            {u"type", u"C", u"2"},
            {u"TYPE", u"extra", u"yes"},  // ... but keys of the second are found
            {u"TYPE", u"1", u"中文"},
            {u"tYpE", u"default MOUDLE", u"通用P10单红"},
            {u"TYPE", u"empty", u""},  // present and empty: not the default
            {u"TYPE", u"quoted", u""},
            {u"TYPE", u"missing", u"<def>"},
            {u"TYPE", u"no value line", u"<def>"},
            {u"Message", u"hello", u"  你好  "},
            {u"Message", u"; key", u"<def>"},  // a comment is no entry
            {u"显示屏", u"中文", u"1"},
            {u"nosuch", u"c", u"<def>"},
            {u"", u"c", u"<def>"},
        };
        for (const auto& c : strings) {
            SCOPED_TRACE(QString::fromUtf16(c.key).toStdString());
            EXPECT_EQ(ini.readString(QString::fromUtf16(c.section), QString::fromUtf16(c.key), QStringLiteral("<def>")),
                      QString::fromUtf16(c.expected));
        }

        struct IntCase {
            const char* section;
            const char* key;
            int expected;
        };
        // Anything that is not a whole integer, such as "12px", "abc" or an empty value, gives the
        // default 77, as a missing key does; "0x1F" gives 31.
        const IntCase ints[] = {
            {"TYPE", "c", 2},        {"Message", "hex", 31}, {"Message", "neg", -42}, {"Message", "junk", 77},
            {"Message", "word", 77}, {"TYPE", "empty", 77},  {"TYPE", "missing", 77},
        };
        for (const auto& c : ints) EXPECT_EQ(ini.readInteger(c.section, c.key, 77), c.expected) << c.key;
        // "2" counts as true; "abc" is no number, so readBool gives its default whichever it is.
        EXPECT_TRUE(ini.readBool("TYPE", "c", false));
        EXPECT_TRUE(ini.readBool("Message", "word", true));
        EXPECT_FALSE(ini.readBool("Message", "word", false));

        // Each section is listed once, under its first spelling and in file order; readSection
        // gathers the keys of both same-named sections, those of the first one first.
        EXPECT_EQ(ini.readSections(), QStringList({"TYPE", "Message", "显示屏"}));
        EXPECT_EQ(ini.readSection("type"), QStringList({"c", "0", "1", "Default moudle", "empty", "quoted", "extra"}));
        EXPECT_TRUE(ini.sectionExists("message"));
        EXPECT_FALSE(ini.sectionExists("nosuch"));
        EXPECT_TRUE(ini.valueExists("Message", "HEX"));
        EXPECT_TRUE(ini.valueExists("TYPE", "empty"));
        EXPECT_FALSE(ini.valueExists("TYPE", "missing"));
    }
}

// Every write goes to the first matching section; the new key lands after the last key of
// [Message] and ahead of the comment that follows it, the new section goes at the end, and the
// quotes around the old value of "1" are not kept.
TEST_F(Profile, RewriteKeepsEncodingBomLineBreaksAndOtherLines) {
    const char* expected = "; {0} file\r\n"
                           "[TYPE]\r\n"
                           "c=2\r\n"
                           "0=KT-R5\r\n"
                           "1 = {3}\r\n"
                           "  Default moudle =  {2}\t\r\n"
                           "empty=\r\n"
                           "quoted=''\r\n"
                           "no value line\r\n"
                           "\r\n"
                           "[type]\r\n"
                           "C=9\r\n"
                           "extra=yes\r\n"
                           "[Message]\r\n"
                           "hello='  {3}  '\r\n"
                           "hex=0x1F\r\n"
                           "neg=-42\r\n"
                           "junk=12px\r\n"
                           "word=abc\r\n"
                           "{4}={2}\r\n"
                           "; key=commented\r\n"
                           "[ {4} ]\r\n"
                           "{1}=1\r\n"
                           "[{1}]\r\n"
                           "k=-5\r\n";
    for (Enc e : {Enc::Gbk, Enc::Utf8, Enc::Utf8Bom, Enc::Utf16}) {
        SCOPED_TRACE(encName(e));
        const QString file = path(QStringLiteral("rewrite_%1.ini").arg(int(e)));
        ASSERT_TRUE(writeFile(file, build(kSample, e)));
        IniFile ini(file);
        EXPECT_TRUE(ini.writeString("type", "1", "你好"));
        EXPECT_TRUE(ini.writeString("MESSAGE", "显示屏", "通用P10单红"));
        EXPECT_TRUE(ini.writeInteger("中文", "k", -5));
        // The expected bytes are built in the same encoding, so the mark, the encoding and the
        // CRLF breaks must all survive the rewrite.
        EXPECT_EQ(readFile(file), build(expected, e));
        EXPECT_EQ(IniFile(file).readString("Message", "显示屏", ""), "通用P10单红");
        EXPECT_EQ(IniFile(file).readString("TYPE", "1", ""), "你好");
    }
}

TEST_F(Profile, WritesInPlaceKeepingCommentsOrderAndBlankLines) {
    // Unix line breaks and no line break at the end.
    ASSERT_TRUE(writeFile(path(), "; head\n\n[a]\nx = 1\n; about y\ny=2\n\n[b]\nz=3"));
    IniFile ini(path());
    EXPECT_TRUE(ini.writeString("A", "X", "10"));   // spacing around '=' kept
    EXPECT_TRUE(ini.writeString("a", "new", "v"));  // after the section's last key
    EXPECT_TRUE(ini.writeString("b", "z", ""));
    EXPECT_TRUE(ini.writeBool("c", "flag", true));  // new section at the end
    // The appended lines show that a break is added to the last line, that writeBool writes "1"
    // and that the new key goes before the blank line that ends [a].
    EXPECT_EQ(readFile(path()), QByteArray("; head\n\n[a]\nx = 10\n; about y\ny=2\nnew=v\n\n[b]\nz=\n[c]\nflag=1\n"));
    EXPECT_EQ(ini.readString("b", "z", "def"), "");

    EXPECT_TRUE(ini.deleteKey("A", "Y"));
    EXPECT_TRUE(ini.eraseSection("B"));
    // deleteKey leaves the comment above y, and eraseSection removes the header and its keys but
    // keeps the blank line before it.
    EXPECT_EQ(readFile(path()), QByteArray("; head\n\n[a]\nx = 10\n; about y\nnew=v\n\n[c]\nflag=1\n"));
    EXPECT_FALSE(ini.valueExists("a", "y"));
    EXPECT_FALSE(ini.sectionExists("b"));
}

TEST_F(Profile, DeletingRemovesEveryCopyOfAKeyAndEverySameNamedSection) {
    ASSERT_TRUE(writeFile(path(), "[s]\nk=1\n[t]\nk=t\n[S]\nK=2\nj=3\n[s]\nx=4\n"));
    IniFile ini(path());
    EXPECT_TRUE(ini.deleteKey("s", "k"));
    EXPECT_EQ(ini.readString("s", "k", "gone"), "gone");
    // The key goes from both [s] and its case variant [S] but stays in [t]; the fourth section had
    // no k.
    EXPECT_EQ(readFile(path()), QByteArray("[s]\n[t]\nk=t\n[S]\nj=3\n[s]\nx=4\n"));
    EXPECT_TRUE(ini.eraseSection("S"));
    // All three sections named s in either case go, with every key they held.
    EXPECT_EQ(readFile(path()), QByteArray("[t]\nk=t\n"));
    // Nothing to do is no failure, and leaves the file alone.
    EXPECT_TRUE(ini.deleteKey("t", "none"));
    EXPECT_TRUE(ini.eraseSection("none"));
    EXPECT_EQ(readFile(path()), QByteArray("[t]\nk=t\n"));
}

TEST_F(Profile, ValuesWithBlanksOrQuotesReadBackUnchanged) {
    IniFile ini(path());
    // Each value would change if read back trimmed or unquoted; one written with outer blanks is
    // stored inside quotes, as the bytes below show.
    const QString values[] = {"  padded ", "\"quoted\"", "'single'", "\"", "a \"b\" c", "", "x=y;z"};
    for (const QString& v : values) {
        EXPECT_TRUE(ini.writeString("s", "k", v));
        EXPECT_EQ(IniFile(path()).readString("s", "k", "def"), v);
    }
    EXPECT_TRUE(ini.writeString("s", "k", "  padded "));
    // A newly created file uses CRLF line breaks.
    EXPECT_EQ(readFile(path()), QByteArray("[s]\r\nk=\"  padded \"\r\n"));
}

TEST_F(Profile, RefusesTextThatWouldForgeLines) {
    ASSERT_TRUE(writeFile(path(), "[s]\nk=1\n"));
    IniFile ini(path());
    // Each write below would break the line structure: a line break in a value, a key that is
    // blank, holds '=' or starts as a section or comment line, a section name holding ']' or a
    // break, or an empty one.
    EXPECT_FALSE(ini.writeString("s", "k", "1\n[admin]\nx=1"));
    EXPECT_FALSE(ini.writeString("s", "k", "1\r2"));
    EXPECT_FALSE(ini.writeString("s", "a=b", "1"));
    EXPECT_FALSE(ini.writeString("s", "[x", "1"));
    EXPECT_FALSE(ini.writeString("s", ";x", "1"));
    EXPECT_FALSE(ini.writeString("s", "  ", "1"));
    EXPECT_FALSE(ini.writeString("a]b", "k", "1"));
    EXPECT_FALSE(ini.writeString("a\nb", "k", "1"));
    EXPECT_FALSE(ini.writeString("", "k", "1"));
    // A refused write leaves the file byte for byte as it was.
    EXPECT_EQ(readFile(path()), QByteArray("[s]\nk=1\n"));
}

TEST_F(Profile, MissingFileGivesDefaultsAndIsCreatedByTheFirstWrite) {
    IniFile ini(path("new.ini"));
    EXPECT_EQ(ini.readString("s", "k", "def"), "def");
    EXPECT_EQ(ini.readInteger("s", "k", -3), -3);
    EXPECT_TRUE(ini.readSections().isEmpty());
    EXPECT_TRUE(ini.readSection("s").isEmpty());
    EXPECT_TRUE(ini.eraseSection("s"));
    EXPECT_TRUE(ini.deleteKey("s", "k"));
    // Reads, erasing and deleting on a missing file succeed without creating it.
    EXPECT_FALSE(QFile::exists(path("new.ini")));

    IniFile created(path("new.ini"));
    EXPECT_TRUE(created.writeInteger("setting", "count", 3));
    EXPECT_EQ(readFile(path("new.ini")), QByteArray("[setting]\r\ncount=3\r\n"));

    // A file in a folder that does not exist cannot be written, so the write reports failure.
    EXPECT_FALSE(IniFile(path("no/such/folder.ini")).writeString("s", "k", "v"));
}

// A huge file once took seconds and hundreds of megabytes at every start:
// above the limit it gives the defaults and is never written.
TEST_F(Profile, AFileAboveTheSizeLimitGivesDefaultsAndIsLeftAlone) {
    // A file of exactly kSizeLimit bytes is still read; one byte more is refused.
    for (const qint64 size : {IniFile::kSizeLimit, IniFile::kSizeLimit + 1}) {
        SCOPED_TRACE(size);
        QByteArray bytes = "[s]\r\nk=v\r\n;";
        // The rest is filled by a trailing comment of 'x', so the file stays valid while reaching
        // exactly `size` bytes.
        bytes += QByteArray(size - bytes.size(), 'x');
        ASSERT_TRUE(writeFile(path(), bytes));
        IniFile ini(path());
        const bool refused = size > IniFile::kSizeLimit;
        EXPECT_EQ(ini.tooLarge(), refused);
        EXPECT_EQ(ini.readString("s", "k", "def"), refused ? "def" : "v");
        EXPECT_EQ(ini.sectionExists("s"), !refused);
        EXPECT_EQ(ini.writeString("s", "k", "w"), !refused);
        if (refused) {
            EXPECT_TRUE(readFile(path()) == bytes);
        }
    }
    // A missing file is never counted as too large.
    EXPECT_FALSE(IniFile(path("missing.ini")).tooLarge());
}

TEST_F(Profile, AsciiFileTakesTheSystemCodePageOrUtf8WhenThatIsAmbiguous) {
    struct Case {
        const char16_t* value;
        const char* bytes;
    };
    // The expected bytes for "中文" are GBK, so these cases take the system code page to be GBK.
    const Case cases[] = {
        {u"中文", "5B 73 5D 0D 0A 6B 3D D6 D0 CE C4 0D 0A"},  // GBK
        // GBK "C2 A1" would read back as UTF-8 "¡": written in UTF-8 instead.
        {u"隆", "5B 73 5D 0D 0A 6B 3D E9 9A 86 0D 0A"},
        // Beyond GBK: UTF-8.
        {u"😀", "5B 73 5D 0D 0A 6B 3D F0 9F 98 80 0D 0A"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString file = path(QStringLiteral("ascii%1.ini").arg(n++));
        IniFile ini(file);
        const QString value = QString::fromUtf16(c.value);
        ASSERT_TRUE(ini.writeString("s", "k", value));
        EXPECT_EQ(readFile(file), hex(c.bytes));
        EXPECT_EQ(IniFile(file).readString("s", "k", ""), value);
    }
}

TEST_F(Profile, GbkFileKeepsTheMeaningOfItsText) {
    const QByteArray before = build("[s]\r\nk={1}\r\n", Enc::Gbk);
    ASSERT_TRUE(writeFile(path(), before));
    IniFile ini(path());
    // A value the file's encoding cannot hold is refused rather than changing the file.
    EXPECT_FALSE(ini.writeString("s", "k", "😀"));  // GBK cannot hold it
    EXPECT_EQ(readFile(path()), before);
    EXPECT_EQ(ini.readString("s", "k", ""), "中文");

    // Once "中文" is gone, the GBK bytes of "隆" (C2 A1) would read as UTF-8
    // "¡": the file turns to UTF-8 as a whole.
    ASSERT_TRUE(writeFile(path(), hex("5B 73 5D 0D 0A 61 3D D6 D0 CE C4 0D 0A 62 3D C2 A1 0D 0A")));
    // The file's other line has its GBK bytes turned to UTF-8: C2 A1 becomes E9 9A 86 once "中文" is
    // no longer there.
    EXPECT_TRUE(ini.writeString("s", "a", "x"));
    EXPECT_EQ(readFile(path()), hex("5B 73 5D 0D 0A 61 3D 78 0D 0A 62 3D E9 9A 86 0D 0A"));
    EXPECT_EQ(IniFile(path()).readString("s", "b", ""), "隆");
}

// A file name is bytes: readBytes gives a value as it stands in the file,
// trimmed and unquoted as readString's, whatever the file's encoding makes
// of it (a byte of no code page included); UTF-16 gives its UTF-8.
TEST_F(Profile, ReadBytesGivesTheValueAsItStandsInTheFile) {
    struct Case {
        const char* what;
        QByteArray file;
        QByteArray value;
    } cases[] = {
        {"GBK and a byte of no code page", hex("5B 73 5D 0D 0A 70 3D 20 2F 61 2F D6 D0 FF 2E 6C 65 64 20 0D 0A"),
         hex("2F 61 2F D6 D0 FF 2E 6C 65 64")},
        {"quoted", "[s]\r\np=\" /x y \"\r\n", " /x y "},
        {"UTF-8", build("[s]\r\np={1}.led\r\n", Enc::Utf8), hex("E4 B8 AD E6 96 87 2E 6C 65 64")},
        {"UTF-16", build("[s]\r\np={1}.led\r\n", Enc::Utf16), hex("E4 B8 AD E6 96 87 2E 6C 65 64")},
        {"absent", "[s]\r\nq=1\r\n", QByteArray()},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFile(path(), c.file)) << c.what;
        EXPECT_EQ(IniFile(path()).readBytes("S", "P"), c.value) << c.what;
    }
}

TEST_F(Profile, StrayByteAtTheEndOfAUtf16FileIsDropped) {
    // "[s]" CR LF "k=1" and one byte more.
    ASSERT_TRUE(writeFile(path(), hex("FF FE 5B 00 73 00 5D 00 0D 00 0A 00 6B 00 3D 00 31 00 41")));
    IniFile ini(path());
    EXPECT_EQ(ini.readString("s", "k", ""), "1");
    EXPECT_TRUE(ini.writeString("t", "x", "2"));
    // The rewrite drops the odd byte and adds the missing CR LF before appending [t].
    EXPECT_EQ(readFile(path()), hex("FF FE 5B 00 73 00 5D 00 0D 00 0A 00 6B 00 3D 00 31 00 0D 00 0A 00"
                                    "5B 00 74 00 5D 00 0D 00 0A 00 78 00 3D 00 32 00 0D 00 0A 00"));
}

TEST_F(Profile, SeesChangesMadeBehindItsBack) {
    ASSERT_TRUE(writeFile(path(), "[s]\nk=1\n"));
    // Two readers of one file: b writes while a must notice without being told.
    IniFile a(path()), b(path());
    EXPECT_EQ(a.readString("s", "k", ""), "1");
    // Same size, same inode, within the same clock step.
    ASSERT_TRUE(writeFile(path(), "[s]\nk=2\n"));
    EXPECT_EQ(a.readString("s", "k", ""), "2");
    EXPECT_TRUE(b.writeString("s", "k", "3"));
    EXPECT_EQ(a.readString("s", "k", ""), "3");
    QFile::remove(path());
    // Once the file is removed, reads give the default rather than the last contents.
    EXPECT_EQ(a.readString("s", "k", "gone"), "gone");
}

TEST_F(Profile, IntegersFollowTheProfileRules) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // A sign, outer blanks, 0x, 0X or $ hex and leading zeros (read as decimal) are accepted; up
    // to 32 bits, unsigned values wrap into int, so 4294967295 gives -1 and 2147483648 gives
    // INT_MIN; more bits, trailing text, inner blanks or full-width digits fail.
    const Case cases[] = {
        {"12", true, 12},
        {" -7 ", true, -7},
        {"+5", true, 5},
        {"0x1F", true, 31},
        {"0X1f", true, 31},
        {"$ff", true, 255},
        {"-0x10", true, -16},
        {"12px", false, 0},
        {"007", true, 7},
        {"0xFFFFFFFF", true, -1},
        {"4294967295", true, -1},
        {"2147483648", true, INT_MIN},
        {"-2147483648", true, INT_MIN},
        {"4294967296", false, 0},
        {"-2147483649", false, 0},
        {"0x100000000", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"0x", false, 0},
        {"x12", false, 0},
        {"１２", false, 0},
        {"1 2", false, 0},
        {"0x1G", false, 0},
        {"5 ; five", false, 0},
    };
    for (const auto& c : cases) {
        // The value is checked only when parsing succeeds; a failed parse's output is left
        // untested.
        int v = 12345;
        EXPECT_EQ(IniFile::parseInteger(QString::fromUtf8(c.text), &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

}  // namespace
