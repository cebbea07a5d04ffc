// The fixed text fields and the service shorthands.
#include "model_fixture.h"
#include "test_support.h"

TEST(WideText, CutsToCapacityWithoutSplittingPairs) {
    wide_text<5> t;
    const struct {
        QString in, out;
    } cases[] = {
        {"", ""},
        {"abcd", "abcd"},
        {"abcdef", "abcd"},
        {QStringLiteral(u"ab\U0001F600"), QStringLiteral(u"ab\U0001F600")},  // 4 units fit
        {QStringLiteral(u"abc\U0001F600"), "abc"},                           // pair would be split
        {QStringLiteral(u"显示屏一号"), QStringLiteral(u"显示屏一")},
    };
    for (const auto& c : cases) {
        t = c.in;
        EXPECT_EQ(t.str(), c.out) << c.in.toStdString();
        EXPECT_EQ(t.chars[t.length()], 0);
    }
    t.clear();
    EXPECT_TRUE(t.empty());
}

// The UTF-8 path a project file's text takes must store what assigning
// QString::fromUtf8 stores, or say it cannot so that the caller does that.
TEST(WideText, Utf8GivesWhatTheQStringWouldOrDeclines) {
    const char* cases[] = {
        "",
        "abcd",
        "abcdefgh",                                                      // cut at the capacity
        "\xC3\xA9t\xC3\xA9",                                             // two-byte characters
        "\xE6\x98\xBE\xE7\xA4\xBA\xE5\xB1\x8F\xE4\xB8\x80\xE5\x8F\xB7",  // cut between three-byte characters
        "ab\xF0\x9F\x98\x80",                                            // beyond U+FFFF
        "\xEF\xBB\xBF"
        "abc",            // byte order mark
        "a\xC0\xAF",      // overlong
        "a\xE0\x80\xAF",  // overlong
        "a\xED\xA0\x80",  // a surrogate
        "a\xEF\xBF\xBE",  // noncharacter U+FFFE
        "a\xEF\xB7\x90",  // noncharacter U+FDD0
        "a\xE6\x98",      // cut inside a character
        "a\x80"
        "b",  // a stray continuation byte
        "a\xFF",
        "abcd\xFF",  // bad byte past the cut
    };
    for (const char* in : cases) {
        wide_text<5> expected;
        expected = QString::fromUtf8(in);
        wide_text<5> t;
        if (!t.set_utf8(in)) t = QString::fromUtf8(in);
        EXPECT_EQ(t.str(), expected.str()) << in;
        EXPECT_EQ(t.chars[t.length()], 0);
    }
    // Every first-plane code point in its shortest form (surrogates and
    // noncharacters included), and every two-byte overlong form.
    auto same = [](const QByteArray& in) {
        wide_text<4> t, expected;
        expected = QString::fromUtf8(in);
        return !t.set_utf8(in.constData()) || t.str() == expected.str();
    };
    for (unsigned u = 1; u <= 0xFFFF; ++u) {
        QByteArray b;
        if (u < 0x80)
            b.append(char(u));
        else if (u < 0x800)
            b.append(char(0xC0 | u >> 6)).append(char(0x80 | (u & 0x3F)));
        else
            b.append(char(0xE0 | u >> 12)).append(char(0x80 | (u >> 6 & 0x3F))).append(char(0x80 | (u & 0x3F)));
        EXPECT_TRUE(same("x" + b + "y")) << std::hex << u;
        if (u < 0x80) {
            EXPECT_TRUE(same(QByteArray("x") + char(0xC0 | u >> 6) + char(0x80 | (u & 0x3F)))) << u;
        }
    }
    // Well-formed text of the first plane is taken directly.
    wide_text<8> t;
    EXPECT_TRUE(t.set_utf8("\xE6\x98\xBEx\xC3\xA9"));
    EXPECT_EQ(t.str(), QStringLiteral(u"显xé"));
    EXPECT_FALSE(t.set_utf8("\xF0\x9F\x98\x80"));
}

// The long texts are held as strings but must keep exactly what a fixed
// array of the same size keeps: the same cut, and text ending at a NUL.
TEST(LongText, KeepsWhatTheFixedArrayKeeps) {
    const QString cases[] = {
        "",
        "abcd",
        "abcdef",
        QStringLiteral(u"ab\U0001F600"),
        QStringLiteral(u"abc\U0001F600"),
        QStringLiteral(u"显示屏一号"),
        QString::fromLatin1("ab\0cdef", 7),
        QString::fromLatin1("abcd\0e", 6),
        QString::fromLatin1("\0abc", 4),
    };
    for (const QString& in : cases) {
        wide_text<5> fixed;
        fixed = in;
        long_text<5> t;
        t = in;
        EXPECT_EQ(t.str(), fixed.str()) << in.toStdString();
        EXPECT_EQ(t.length(), fixed.length());
        EXPECT_EQ(t.empty(), fixed.empty());
    }
}

TEST(NarrowPath, RefusesWhatDoesNotFit) {
    narrow_path<6> p;
    EXPECT_TRUE(p.set("abcde"));
    EXPECT_EQ(p.raw(), "abcde");
    EXPECT_FALSE(p.set("abcdef"));
    EXPECT_EQ(p.raw(), "abcde");  // unchanged
    EXPECT_TRUE(p.set(QStringLiteral(u"中a")));
    EXPECT_EQ(p.raw(), testsupport::hex("D6 D0 61"));
    EXPECT_FALSE(p.set(QStringLiteral(u"中文中")));  // 6 bytes
    EXPECT_FALSE(p.set_bytes(QByteArray("a\0b", 3)));
}

TEST_F(ModelTest, ServiceShorthandsTolerateMissingEntries) {
    reset_services();
    log_message(0x0000FF, "nobody listens");
    message_box("nobody sees");
    EXPECT_FALSE(has_language_file());
    EXPECT_EQ(language_text("button", "Program", "Program"), "Program");
    EXPECT_TRUE(local_now().isValid());
}

TEST_F(ModelTest, DefaultPreviewCountsOnePage) {
    screen_struct* s = screen();
    ASSERT_TRUE(add_program(s));
    ASSERT_TRUE(add_window(s, REGION_IMAGE_TEXT));
    ASSERT_TRUE(add_file(s, "/a.txt"));
    file_struct* f = region()->current_file;
    f->current_page = 5;
    draw_window_preview(region());
    EXPECT_EQ(f->page_count, 1);
    EXPECT_EQ(f->current_page, 1);

    // A wired renderer takes over.
    window_struct* seen = nullptr;
    services().draw_window_preview = [&](window_struct* w) { seen = w; };
    draw_window_preview(region());
    EXPECT_EQ(seen, region());
}

TEST_F(ModelTest, IniLanguageFileReadsSectionsAndKeys) {
    const QString path = dir.filePath("lang/English.ini");
    ASSERT_TRUE(testsupport::writeFile(path, "[button]\nProgram=Show\nWeather=Weather\n[menu]\nLanguage=Language\n"));
    IniLanguageFile lang(path);
    services().language_ini = &lang;
    EXPECT_EQ(language_text("BUTTON", "program", "x"), "Show");
    EXPECT_EQ(language_text("button", "Missing", "dflt"), "dflt");
    ASSERT_TRUE(add_program(screen()));
    EXPECT_EQ(program()->Program_Name.str(), "Show-1");
}
