/*
 * Tests the platform code-page conversions. The strict encode and decode calls return false with
 * an error message and leave their outputs untouched. The lossy forms put '?' where text cannot be
 * converted. Other tests cover the rule that picks a text file's coding from its bytes, and the
 * setters that change the system and OEM pages. The first test expects both pages to be GBK by
 * default.
 */
#include "platform/codepage.h"

#include "test_support.h"

#include <gtest/gtest.h>

using testsupport::hex;

namespace {

TEST(CodePage, GbkRoundTrips) {
    struct Case {
        const char16_t* text;
        const char* bytes;
    };
    const Case cases[] = {
        {u"", ""},
        {u"KT-R5 1", "4B 54 2D 52 35 20 31"},
        {u"中文", "D6 D0 CE C4"},
        {u"通用P10单红", "CD A8 D3 C3 50 31 30 B5 A5 BA EC"},
        {u"未知", "CE B4 D6 AA"},
        {u"€", "80"},
    };
    // Each case is checked through both the system and the OEM paths against one byte string, so
    // both pages must be the same here.
    EXPECT_EQ(plat::systemCodePage(), "GBK");
    EXPECT_EQ(plat::oemCodePage(), "GBK");
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        QByteArray bytes;
        QString back;
        // Streaming the expected bytes names the failing case in the report.
        ASSERT_TRUE(plat::toSystem(text, &bytes)) << c.bytes;
        EXPECT_EQ(bytes, hex(c.bytes));
        ASSERT_TRUE(plat::fromSystem(bytes, &back));
        EXPECT_EQ(back, text);
        ASSERT_TRUE(plat::toOem(text, &bytes));
        EXPECT_EQ(bytes, hex(c.bytes));
        ASSERT_TRUE(plat::fromOem(bytes, &back));
        EXPECT_EQ(back, text);
        EXPECT_EQ(plat::toSystemLossy(text), hex(c.bytes));
        EXPECT_EQ(plat::fromSystemLossy(hex(c.bytes)), text);
    }
}

TEST(CodePage, StrictConversionsExplainWhatFailed) {
    QByteArray bytes = "untouched";
    QString text = "untouched", error;

    // Encode errors count positions from 1: the emoji sits at index 2 of "ab😀" and is reported at
    // position 3. The unchanged bytes show that a failure writes nothing.
    EXPECT_FALSE(plat::encodeText(QStringLiteral("ab😀"), "GBK", &bytes, &error));
    EXPECT_EQ(error, "Character U+1F600 at position 3 cannot be written in code page GBK");
    EXPECT_EQ(bytes, "untouched");

    // The lone surrogate at index 1 is reported as position 2, by the same count from 1.
    EXPECT_FALSE(plat::encodeText(QString("a") + QChar(0xD800) + "b", "GBK", &bytes, &error));
    EXPECT_EQ(error, "Text holds a broken surrogate at position 2");

    // Decode errors count offsets from 0: the third byte is reported at offset 2. The text output
    // is again left as it was.
    EXPECT_FALSE(plat::decodeText(hex("D6 D0 FF 41"), "GBK", &text, &error));
    EXPECT_EQ(error, "Invalid byte 0xff at offset 2 in text of code page GBK");
    EXPECT_EQ(text, "untouched");

    // A lead byte with nothing after it is a character cut short, reported with its own offset.
    EXPECT_FALSE(plat::decodeText(hex("41 D6"), "GBK", &text, &error));
    EXPECT_EQ(error, "Text in code page GBK ends inside a character (byte 0xd6 at offset 1)");

    // An unknown page name fails in both directions with the same message.
    EXPECT_FALSE(plat::encodeText("abc", "NO-SUCH-PAGE", &bytes, &error));
    EXPECT_EQ(error, "Unknown code page NO-SUCH-PAGE");
    EXPECT_FALSE(plat::decodeText("abc", "NO-SUCH-PAGE", &text, &error));
    EXPECT_EQ(error, "Unknown code page NO-SUCH-PAGE");
}

TEST(CodePage, LossyFormsReplaceWhatCannotBeConverted) {
    // The emoji becomes a single '?' even though it is two UTF-16 units; the other character that
    // GBK cannot hold becomes '?' too.
    EXPECT_EQ(plat::toSystemLossy(QStringLiteral("a😀b한c")), QByteArray("a?b?c"));
    EXPECT_EQ(plat::toSystemLossy(QString("a") + QChar(0xDC00)), QByteArray("a?"));
    // A bad byte becomes one '?' and decoding resumes at the next byte, so the final 0x41 still
    // gives 'A'.
    EXPECT_EQ(plat::fromSystemLossy(hex("D6 D0 FF 41")), QStringLiteral("中?A"));
    EXPECT_EQ(plat::fromSystemLossy(hex("41 D6")), QStringLiteral("A?"));
}

// A text file from outside, whatever road brings it: a byte order mark
// decides, then NULs in every other byte (UTF-16 LE without a mark), then
// UTF-8 throughout, else GBK (lossy: the file is never lost for a byte).
TEST(CodePage, TextFilesAreReadByOneRule) {
    using plat::TextFileCoding;
    // The field mark is the number of byte order mark bytes found, 0 when there are none;
    // decodeTextFileBytes leaves them out of the text.
    const struct {
        const char* bytes;
        TextFileCoding coding;
        int mark;
        const char16_t* text;
    } cases[] = {
        {"E4 B8 AD E6 96 87 20 41", TextFileCoding::Utf8, 0, u"中文 A"},
        {"EF BB BF E4 B8 AD E6 96 87 20 41", TextFileCoding::Utf8, 3, u"中文 A"},
        {"FF FE 2D 4E 87 65 20 00 41 00", TextFileCoding::Utf16LE, 2, u"中文 A"},
        {"FE FF 4E 2D 65 87 00 20 00 41", TextFileCoding::Utf16BE, 2, u"中文 A"},
        {"4F 00 4B 00 0D 00 0A 00", TextFileCoding::Utf16LE, 0, u"OK\r\n"},
        {"D6 D0 CE C4 20 41", TextFileCoding::System, 0, u"中文 A"},
        {"D6 D0 FF 41", TextFileCoding::System, 0, u"中?A"},
        {"41 42 0A", TextFileCoding::Utf8, 0, u"AB\n"},
        {"", TextFileCoding::Utf8, 0, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const plat::TextFileEncoding e = plat::textFileEncoding(hex(c.bytes));
        EXPECT_EQ(e.coding, c.coding);
        EXPECT_EQ(e.mark, c.mark);
        EXPECT_EQ(plat::decodeTextFileBytes(hex(c.bytes)), QString::fromUtf16(c.text));
    }
}

// The pages are shared settings, so the end of this test sets them back. Setting an empty system
// name brings systemCodePage back to GBK.
TEST(CodePage, SettingsChooseTheCodePages) {
    plat::setSystemCodePage("CP1252");
    plat::setOemCodePage("CP437");
    QByteArray bytes;
    QString text;
    EXPECT_TRUE(plat::toSystem(QStringLiteral("é€"), &bytes));
    EXPECT_EQ(bytes, hex("E9 80"));
    EXPECT_TRUE(plat::fromOem(hex("82 E1"), &text));
    EXPECT_EQ(text, QStringLiteral("éß"));
    // CP437 has no code for this character, so the strict OEM encode fails.
    EXPECT_FALSE(plat::toOem(QStringLiteral("中"), &bytes));
    plat::setSystemCodePage("");
    plat::setOemCodePage("GBK");
    EXPECT_EQ(plat::systemCodePage(), "GBK");
    EXPECT_EQ(plat::oemCodePage(), "GBK");
}

}  // namespace
