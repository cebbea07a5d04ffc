// Subtitle documents on disk: the default document's name never takes an
// existing file, the default document itself is RTF in "宋体" 12 pt, and a
// file is read as RTF by its content whatever its extension, by a subtitle
// and an image/text region alike.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/richtext/document.h"
#include "render/content_files.h"
#include "test_support.h"

namespace {

// Each test gets its own temporary directory with a "doc/" folder inside it, made before the test
// body runs.
class SubtitleFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The folder path ends with a slash, so the tests build file paths by appending a bare file
    // name.
    QString folder() const { return dir.path() + "/doc/"; }
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder())); }
};

TEST_F(SubtitleFiles, DefaultNamesSkipExistingFilesAndRunOut) {
    // Default names take the form Subtitle_<number>_<n>.rtf; with nothing on disk n is 0, and with
    // _0 and _1 already present the search moves on to _2.
    EXPECT_EQ(render::free_subtitle_path(folder(), 2), folder() + "Subtitle_2_0.rtf");
    ASSERT_TRUE(testsupport::writeFile(folder() + "Subtitle_2_0.rtf", "x"));
    ASSERT_TRUE(testsupport::writeFile(folder() + "Subtitle_2_1.rtf", "x"));
    EXPECT_EQ(render::free_subtitle_path(folder(), 2), folder() + "Subtitle_2_2.rtf");
    for (int n = 2; n <= 200; ++n)
        ASSERT_TRUE(testsupport::writeFile(folder() + QStringLiteral("Subtitle_2_%1.rtf").arg(n), "x"));
    // With _0 through _200 all present, the search finds no free name and gives a null QString
    // rather than any existing path.
    EXPECT_EQ(render::free_subtitle_path(folder(), 2), QString());  // never the last existing one
    // Names for another number are counted separately, so number 3 still starts at _0.
    EXPECT_EQ(render::free_subtitle_path(folder(), 3), folder() + "Subtitle_3_0.rtf");
}

TEST_F(SubtitleFiles, DefaultDocumentIsNewRtfAndNeverReplacesAFile) {
    const QString path = folder() + "Subtitle_0_0.rtf";
    ASSERT_TRUE(render::create_subtitle_file(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("{\\rtf1"));
    f.close();

    QTextDocument doc;
    richtext::setupDocument(&doc);
    // Loading the new file back must give a cursor format with the family "宋体" at 12 points.
    ASSERT_TRUE(render::load_subtitle_file(&doc, path, nullptr));
    const QTextCharFormat cf = QTextCursor(&doc).charFormat();
    EXPECT_EQ(cf.fontFamilies().toStringList().value(0), QStringLiteral(u"宋体"));
    EXPECT_EQ(cf.fontPointSize(), 12);

    // Once a file exists at the path, create_subtitle_file returns false and leaves its bytes
    // untouched.
    ASSERT_TRUE(testsupport::writeFile(path, "kept"));
    EXPECT_FALSE(render::create_subtitle_file(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "kept");
}

TEST_F(SubtitleFiles, ContentDecidesBetweenRtfAndPlainText) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    // The content, not the extension, decides the format: rich.txt and bom.txt are read as RTF,
    // bom.txt after a UTF-8 byte order mark and spaces, while plain.txt keeps its braces and turns
    // CRLF into a newline.
    const Case cases[] = {
        {"plain.txt", "{AB}\r\nC", QStringLiteral("{AB}\nC")},
        {"rich.txt", "{\\rtf1\\ansi AB\\par C}", QStringLiteral("AB\nC")},
        {"bom.txt", "\xEF\xBB\xBF  {\\rtf1\\ansi X}", QStringLiteral("X")},
        {"rich.rtf", "{\\rtf1\\ansi Y}", QStringLiteral("Y")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder() + c.name;
        ASSERT_TRUE(testsupport::writeFile(path, c.bytes));
        QTextDocument doc;
        richtext::setupDocument(&doc);
        ASSERT_TRUE(render::load_subtitle_file(&doc, path, nullptr));
        EXPECT_EQ(doc.toPlainText(), c.text);
        // The subtitle's file chosen for an image/text region shows its text.
        render::work_pictures work;
        // The image/text region's loader must give the same text as the subtitle loader.
        const QTextDocument* page = render::load_page_document(work, path, nullptr);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->toPlainText(), c.text);
    }
    QTextDocument doc;
    // Loading fails both for a missing file and for a .bmp name that was never written.
    EXPECT_FALSE(render::load_subtitle_file(&doc, folder() + "missing.txt", nullptr));
    EXPECT_FALSE(render::load_subtitle_file(&doc, folder() + "picture.bmp", nullptr));
}

}  // namespace
