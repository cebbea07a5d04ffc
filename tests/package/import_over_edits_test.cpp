// A second import replaces the work folder that holds the project the first
// one brought: its edits are asked about as New and Open ask, never dropped
// without a word.
#include "model/projectfile/project_keeping.h"
#include "package_fixture.h"
#include "platform/file_failure.h"
#include "test_support.h"

#include <QFile>
#include <sys/stat.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// A package of one program named `name` whose image/text region shows `picture`.
QString package_of(screen_struct* screen, const QString& name, const QString& picture, const QString& file) {
    EXPECT_TRUE(add_program(screen));
    screen->play_list->current_program->Program_Name = name;
    EXPECT_TRUE(add_window(screen, REGION_IMAGE_TEXT));
    EXPECT_TRUE(writeFile(picture, name.toUtf8() + " picture"));
    EXPECT_TRUE(add_file(screen, picture));
    EXPECT_TRUE(export_project_package(*screen, file).ok);
    return file;
}

}  // namespace

TEST_F(PackageTest, ASecondImportAsksBeforeItReplacesAnEditedImport) {
    // Both show a picture of the same name: the second import replaces the first's.
    ASSERT_TRUE(QDir().mkpath(path("a")) && QDir().mkpath(path("b")));
    const QString first = package_of(screen(), "A", path("a/show.bmp"), path("a.lez"));
    fresh_model();
    const QString second = package_of(screen(), "B", path("b/show.bmp"), path("b.lez"));
    const QString media = work() + "media.led";

    enum class edit { none, renamed, picture_rewritten };
    struct Case {
        const char* what;
        edit made;
        QList<bool> answers;
        bool imported;
        const char* kept;         // where the edited project was saved, "" nowhere
        // The second package cannot be read (a FIFO), or is damaged within
        // an entry's data: refused before any question.
        enum class refused { no, unreadable, damaged } second_is = refused::no;
    };
    const Case cases[] = {
        {"no edits", edit::none, {}, true, ""},
        {"renamed, saved elsewhere", edit::renamed, {true}, true, "kept/mine.led"},
        {"renamed, dropped", edit::renamed, {false, true}, true, ""},
        {"renamed, import cancelled", edit::renamed, {false, false}, false, ""},
        {"its picture rewritten, import cancelled", edit::picture_rewritten, {false, false}, false, ""},
        {"renamed, the second package unreadable", edit::renamed, {}, false, "", Case::refused::unreadable},
        {"renamed, the second package damaged", edit::renamed, {}, false, "", Case::refused::damaged},
    };
    const QString fifo = path("fifo.lez");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A byte of the first entry's data changed: found only when it is read.
    const QString damaged = path("damaged.lez");
    QByteArray bytes = readFile(second);
    qsizetype data_end = bytes.indexOf("PK\x07\x08");  // its data descriptor
    if (data_end < 0) data_end = bytes.indexOf("PK\x03\x04", 4);
    ASSERT_GT(data_end, 0);
    bytes[data_end - 3] = char(bytes[data_end - 3] ^ 0x5A);
    ASSERT_TRUE(writeFile(damaged, bytes));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_model();
        import_package_command(first);
        ASSERT_EQ(card().Prj_File, media);
        const QString picture = work() + "doc/show.bmp";
        ASSERT_EQ(readFile(picture), "A picture");
        if (c.made == edit::renamed) screen()->play_list->first_program->Program_Name = QStringLiteral("A2");
        if (c.made == edit::picture_rewritten) {
            ASSERT_TRUE(writeFile(picture, "A picture, edited"));
        }

        // As the import command runs it; a question more than the case expects is answered no.
        notifier.questions.clear();
        notifier.boxes.clear();
        notifier.answers = c.answers;
        notifier.answer = false;
        const auto choose = [&] { return path(c.kept); };
        testsupport::within_deadline(c.what, [&] {
            import_package_command(c.second_is == Case::refused::unreadable ? fifo
                                   : c.second_is == Case::refused::damaged  ? damaged
                                                                            : second,
                                   [&] { return keep_project(*screen(), keeping_for::importing, choose).go_on; });
        });
        if (c.second_is == Case::refused::unreadable) {
            EXPECT_EQ(notifier.boxes, QStringList{QStringLiteral(u"播放文件导入失败!\n") + plat::read_failure(fifo)});
        }
        if (c.second_is == Case::refused::damaged) {
            EXPECT_EQ(notifier.boxes,
                      QStringList{QStringLiteral(u"格式错误或文件已损坏!\n%1: 文件包已损坏, 或密码不同").arg(damaged)});
        }

        EXPECT_EQ(screen()->play_list->first_program->Program_Name.str(), c.imported                ? "B"
                                                                          : c.made == edit::renamed ? "A2"
                                                                                                    : "A");
        EXPECT_EQ(readFile(media).contains("Program_Name=\"B\""), c.imported);
        EXPECT_EQ(notifier.questions.size(), c.answers.size());
        if (!c.answers.isEmpty()) {
            EXPECT_EQ(notifier.questions[0],
                      QStringLiteral(u"工程 %1 位于导入将要替换的工作文件夹中, 其修改没有保存在其他文件里。另存工程时, "
                                     u"它在工作文件夹中的文件一并写入其旁边的同名文件夹。\n是否将工程另存为其他文件?")
                          .arg(media));
        }
        if (c.answers.size() > 1) {
            EXPECT_EQ(notifier.questions[1],
                      QStringLiteral(u"以下文件将不会被保存:\n%1\n是否不保存而继续?").arg(media));
        }
        if (*c.kept) {
            // The project and its picture of the work folder, beside it.
            const QByteArray kept = readFile(path(c.kept));
            EXPECT_TRUE(kept.contains("Program_Name=\"A2\""));
            EXPECT_TRUE(kept.contains(QFile::encodeName(path("kept/mine/show.bmp"))));
            EXPECT_EQ(readFile(path("kept/mine/show.bmp")), "A picture");
        }
        if (!c.imported) {
            EXPECT_EQ(readFile(picture), c.made == edit::picture_rewritten ? "A picture, edited" : "A picture");
        }
    }
}
