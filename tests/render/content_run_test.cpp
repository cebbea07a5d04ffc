// Page and subtitle regions in whole runs: their entries point at the items
// written, and a subtitle file that cannot be opened stops its program with
// nothing of it left in the program's folder.
#include <QDir>
#include <QImage>

#include "render/generation.h"
#include "render/play_bytes.h"
#include "render/program_file.h"
#include "render_fixture.h"
#include "test_support.h"

using testsupport::readFile;
using namespace rtest;

class ContentRunTest : public PlayFileTest {
protected:
    void SetUp() override {
        PlayFileTest::SetUp();
        QImage img(16, 8, QImage::Format_RGB32);
        img.fill(Qt::white);
        ASSERT_TRUE(img.save(path("white.png")));
        ASSERT_TRUE(testsupport::writeFile(path("line.txt"), "AB"));
    }
    // Program "P<k>": a 16 x 8 picture region with a border of 1 and a
    // subtitle region below it.
    program_struct* program(HandScreen& s, int k, const QString& picture) {
        program_struct* p = s.program(QString("P%1").arg(k));
        s.file(s.region(p, "page", REGION_IMAGE_TEXT, 0, 0, 18, 10, 1), picture);
        s.file(s.region(p, "sub", REGION_SUBTITLE, 0, 10, 64, 16), path("line.txt"));
        return p;
    }
};

TEST_F(ContentRunTest, EntriesPointAtThePageAndSubtitleItems) {
    HandScreen s(64, 32, 2);
    program_struct* p = program(s, 1, path("white.png"));
    QList<render::bundle_row> rows;
    ASSERT_TRUE(render::write_screen_bundles(s.screen, &rows));
    EXPECT_TRUE(notifier.messages.empty());

    const QByteArray prg = readFile(path("tmp/prg1/prg1.prg"));
    const QByteArray page = readFile(path("tmp/prg1/pnl1.pnl"));
    const QByteArray sub = readFile(path("tmp/prg1/pnl2.pnl"));
    // 128 + 16 + one page of 3 planes of 8 rows of 2 bytes.
    EXPECT_EQ(page.size(), 128 + 16 + 1 + 48);
    EXPECT_EQ(page.mid(96, 9), testsupport::hex("0010 0008 0001 03 0002"));  // the content inside the border
    EXPECT_EQ(page.right(48), QByteArray(48, char(0xFF)));
    EXPECT_EQ(prg.mid(176, 14), testsupport::hex("AA 42 0001 0001 0010 0008 000000C1"));
    EXPECT_EQ(render::getBe32(prg, 176 + 10), std::uint32_t(page.size()));
    EXPECT_EQ(prg.mid(208, 10), testsupport::hex("AA 53 0000 000A 0040 0010"));
    EXPECT_EQ(render::getBe32(prg, 208 + 10), std::uint32_t(sub.size()));
    EXPECT_EQ(render::getBe32(sub, 100), 2u);  // "A" and "B"
    EXPECT_EQ(p->first_region->total_pages, 1);
    EXPECT_EQ(p->first_region->next->total_pages, 2);
}

// A picture that cannot be opened does not stop its program (page item
// tests); a subtitle file does.
TEST_F(ContentRunTest, ASubtitleFileThatCannotBeOpenedStopsItsProgram) {
    HandScreen s(64, 32, 0);
    program(s, 1, path("white.png"));
    program_struct* p2 = program(s, 2, path("white.png"));
    // An earlier run's files in the second program's folder.
    ASSERT_TRUE(testsupport::writeFile(path("tmp/prg2/prg2.prz"), "old bundle"));
    render::files_of(*p2->first_region->next)[0]->path.set(path("gone.rtf"));

    QList<render::bundle_row> rows;
    EXPECT_FALSE(render::write_screen_bundles(s.screen, &rows));
    // One message, naming the file; no second one about the item.
    EXPECT_EQ(notifier.messages,
              std::vector<QString>{"[ P2 ] 的 [ sub ] 无法打开文件 " + path("gone.rtf") + QStringLiteral(u": 文件或文件夹不存在")});
    ASSERT_EQ(rows.size(), 1);  // the first program is finished
    EXPECT_TRUE(QDir(path("tmp/prg2")).entryList(QDir::Files).isEmpty());
}
