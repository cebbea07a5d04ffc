// The template language: token words, the parser's results and what it leaves
// of the text, and the lines of a template.
#include <gtest/gtest.h>

#include "render/glyph_template.h"

using render::parse_template_token;
using render::token_kind;

TEST(TemplateTokens, WordsAndRefusals) {
    struct Case {
        const char* text;
        int result;
        std::uint32_t word;
    };
    const Case cases[] = {
        {"[S5]", 1, 0x80000005},
        {"[D1_2_0]", 1, 0x02010000},
        {"[C3]", 1, 0xC0000003},
        {"[E10_1]", 1, 0xD10A0000},
        {"[S65535]", 1, 0x8000FFFF},
        {"[D127_7_65535]", 1, 0x077FFFFF},
        {"[D0_0_0]", 1, 0x00000000},
        {"[C0]", 1, 0xC0000000},
        {"[E127_7]", 1, 0xD77F0000},
        {"[D128_0_0]", -1, 0},
        {"[C8]", -1, 0},
        {"[Sx]", -1, 0},
        {"[Q1]", -1, 0},
        {"[S65536]", -1, 0},
        {"[D1_8_0]", -1, 0},
        {"[D1_2]", -1, 0},
        {"[E1_2_3]", -1, 0},
        {"[s1]", -1, 0},
        {"[S-1]", -1, 0},
        {"[S]", -1, 0},
        {"[]", -1, 0},
        {"[S 1]", -1, 0},
        {"[S99999999999999999999]", -1, 0},
    };
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.text) + "tail";
        std::uint32_t word = 0xDEADBEEF;
        EXPECT_EQ(parse_template_token(text, word), c.result) << c.text;
        EXPECT_EQ(text, "tail") << c.text;
        if (c.result > 0) {
            EXPECT_EQ(word, c.word) << c.text;
        }
    }
}

TEST(TemplateTokens, StrayBracketsAndWhatIsLeft) {
    struct Case {
        const char* text;
        int result;
        const char* left;
    };
    const Case cases[] = {
        {"]]ab[S1]", 3, ""},    // two stray "]" dropped with the text before them
        {"[S1", 0, "[S1"},      // no "]" anywhere: nothing is taken
        {"]x[S1", -1, "x"},     // the stray "]" goes, then the unclosed "[" takes the rest
        {"abc", 0, "abc"},      // no token
        {"x]y[S1", -1, "y"},    // after the drop no "]" follows the "["
        {"ab[S7]cd", 1, "cd"},  // text before the token is skipped
        {"[[S1]x", -1, "x"},    // the body "[S1" is no token
    };
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.text);
        std::uint32_t word = 0;
        EXPECT_EQ(parse_template_token(text, word), c.result) << c.text;
        EXPECT_EQ(text, QString::fromLatin1(c.left)) << c.text;
    }
    QString text = "]]ab[S1]";
    std::uint32_t word = 0;
    parse_template_token(text, word);
    EXPECT_EQ(word, 0x80000001u);
}

TEST(TemplateTokens, KindsFromTheTopBits) {
    EXPECT_EQ(render::kind_of(0x02010000), token_kind::data_glyph);
    EXPECT_EQ(render::kind_of(0x80000005), token_kind::fixed_glyph);
    EXPECT_EQ(render::kind_of(0xC0000003), token_kind::control);
    EXPECT_EQ(render::kind_of(0xD10A0000), token_kind::field);
    EXPECT_EQ(render::kind_of(0xE0000000), token_kind::ignored);
    EXPECT_EQ(render::token_group(0xD10A0000), 10);
    EXPECT_EQ(render::token_field(0xD10A0000), 1);
    EXPECT_EQ(render::token_glyph(0x0701FFFF), 0xFFFF);
}

TEST(TemplateLines, LinesAndTheirGoodTokens) {
    EXPECT_EQ(render::text_lines("a\n\nb\n"), QStringList({"a", "", "b"}));
    EXPECT_EQ(render::text_lines("a\r\nb\rc"), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(render::text_lines("").isEmpty());

    EXPECT_EQ(render::line_tokens("[S1]x[Q9][D0_1_2]]"), (std::vector<std::uint32_t>{0x80000001, 0x01000002}));

    // A bracket left open on one line does not swallow the next line's token;
    // the count is what the lines hold.
    const render::template_layout t = render::parse_template("[x\n[S1]\n");
    ASSERT_EQ(t.lines.size(), 2u);
    EXPECT_TRUE(t.lines[0].empty());
    EXPECT_EQ(t.lines[1], std::vector<std::uint32_t>{0x80000001});
    EXPECT_EQ(t.token_count, 1);
}
