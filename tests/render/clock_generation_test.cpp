// A program holding one region of each glyph and dial kind goes through the
// whole run: items, program file and bundle agree with each other.
#include <QDir>

#include "render/generation.h"
#include "render/glyph_item.h"
#include "render/play_bytes.h"
#include "render/program_file.h"
#include "render_fixture.h"
#include "test_support.h"

using testsupport::readFile;
using namespace rtest;

namespace {

// The pair of default template and glyph list of each kind.
struct Kind {
    int type;
    int pair;
    char letter;
};
const Kind kKinds[] = {
    {REGION_TIME, 1, 'C'},   {REGION_DIAL, 4, 'D'},          {REGION_TIMER, 2, 'C'},
    {REGION_SENSOR, 3, 'C'}, {REGION_MULTIFUNCTION, 1, 'C'}, {REGION_WEATHER, 5, 'C'},
};

}  // namespace

TEST_F(PlayFileTest, EveryGlyphAndDialKindIsWrittenAndBundled) {
    HandScreen s(192, 64, 2);
    program_struct* p = s.program("P");
    int left = 0;
    for (const Kind& k : kKinds) {
        window_struct* r = s.region(p, QString("R%1").arg(k.type), k.type, left, 0, 32, 48, k.type == REGION_DIAL);
        left += 32;
        r->Font_Name = QString("宋体");
        r->Font_Size = k.type == REGION_DIAL ? 10 : 12;
        r->Custom_Com = default_template(k.pair);
        r->Custom_Str = default_glyph_list(k.pair);
        r->County = QString("北京");
        r->dial_settings[8] = 1;
        r->dial_settings[12] = 1;
    }
    ASSERT_TRUE(render::region_type_writable(REGION_TIME));
    QList<render::bundle_row> rows;
    ASSERT_TRUE(render::write_screen_bundles(s.screen, &rows));
    EXPECT_TRUE(notifier.messages.empty());

    const QString folder = path("tmp/prg1");
    const QByteArray prg = readFile(folder + "/prg1.prg");
    const QByteArray bundle = readFile(folder + "/prg1.prz");
    ASSERT_EQ(prg[161], char(7));  // six regions and the dial's border
    EXPECT_EQ(xorAll(prg), 0u);
    EXPECT_EQ(xorAll(bundle), 0u);
    std::uint32_t offset = std::uint32_t(prg.size());
    for (int e = 0; e < 7; ++e) {
        const QByteArray entry = prg.mid(176 + 32 * e, 32);
        const QString name = QString::fromLatin1(entry.mid(16).constData());
        const QByteArray item = readFile(folder + "/" + name);
        EXPECT_EQ(render::getBe32(entry, 10), std::uint32_t(item.size())) << qPrintable(name);
        if (e < 6) {
            EXPECT_EQ(entry[1], kKinds[e].letter) << e;
            EXPECT_EQ(item.mid(12, 2), QByteArray(1, kKinds[e].letter) + (kKinds[e].letter == 'C' ? "B" : "A")) << e;
            // The content rectangle of the region in the item's own block.
            const int w = kKinds[e].type == REGION_DIAL ? 30 : 32, h = kKinds[e].type == REGION_DIAL ? 46 : 48;
            EXPECT_EQ(render::getBe16(item, 96), unsigned(w)) << e;
            EXPECT_EQ(render::getBe16(item, 98), unsigned(h)) << e;
        }
        // The bundle's rewritten entry points at the item's bytes.
        const QByteArray bundled = bundle.mid(176 + 32 * e, 32);
        EXPECT_EQ(bundled[14], char(2));
        EXPECT_EQ(render::getBe32(bundled, 16), offset) << e;
        EXPECT_EQ(bundle.mid(int(offset), item.size()), item) << e;
        offset += std::uint32_t(item.size());
    }
    EXPECT_EQ(std::uint32_t(bundle.size()), offset);
    EXPECT_EQ(rows[0].size, bundle.size());
}

TEST_F(PlayFileTest, AGlyphTooWideStopsTheRunWithItsReason) {
    HandScreen s(64, 32, 0);
    program_struct* p = s.program("P");
    window_struct* r = s.region(p, "时间-1", REGION_TIME, 0, 0, 64, 32);
    r->Font_Name = QString("宋体");
    r->Font_Size = 255;
    r->Custom_Com = QString("[S0]");
    r->Custom_Str = QString(1000, 'W');
    EXPECT_FALSE(render::write_screen_bundles(s.screen, nullptr));
    // The reason alone: a writer that has said why gets no second message.
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_TRUE(notifier.messages[0].startsWith("[ 时间-1 ] 的第 0 个字形为 ")) << qPrintable(notifier.messages[0]);
    EXPECT_TRUE(QDir(path("tmp/prg1")).entryList(QDir::Files).isEmpty());
}
