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
