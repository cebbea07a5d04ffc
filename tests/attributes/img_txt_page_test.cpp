// The image/text page: the file grid, the file commands with their refusals,
// and the current file's effect, speed, stay and page.
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolButton>

#include "attributes/img_txt_page.h"
#include "attributes/text_editor_port.h"
#include "fixture.h"
#include "platform/richtext/files.h"
#include "test_support.h"

namespace {

// Stands in for the text editor, recording each path and width it is asked to open and always
// reporting success.
class RecordingEditor : public text_editor_port {
public:
    QStringList paths;
    QList<int> widths;
    bool edit_document(const QString& path, int width) override {
        paths << path;
        widths << width;
        return true;
    }
};

class ImageTextPage : public PanelTest {
protected:
    RecordingEditor editor;
    // Paths handed out in order by the open dialog; once used up it returns an empty path.
    QStringList chosen;  // what the open dialog returns, in turn

    void SetUp() override {
        PanelTest::SetUp();
        // Both the editor and the file dialog are replaced before the first selection, so no real
        // window opens.
        page()->set_text_editor(&editor);
        page()->choose_file = [this](const QString&, dialog_mode, const QString&) {
            return file_choice{chosen.isEmpty() ? QString() : chosen.takeFirst(), 1};
        };
        // Set before selecting so the page reads it; the editor width below comes from it.
        region()->Panel_Width = 96;
        select_region_node(0, 0);
    }
    // Page index 2 of the panel is the image and text page.
    img_txt_page* page() { return static_cast<img_txt_page*>(panel->page(2)); }
    QTableWidget* grid() { return find<QTableWidget>("strg1"); }
    QString cell(int row, int column) {
        QTableWidgetItem* i = grid()->item(row, column);
        return i ? i->text() : QString();
    }
    void add(const QString& path) {
        chosen << path;
        click("sbtn_open_txt");
    }
    // setCurrentCell does not emit cellClicked, which only mouse clicks send, so it is emitted by
    // hand to run the page's row handler.
    void click_row(int row) {
        grid()->setCurrentCell(row, 1);
        emit grid()->cellClicked(row, 1);
    }
    // New documents are written under the test folder's doc subfolder.
    QString doc_folder() { return dir.path() + "/doc/"; }
};

TEST_F(ImageTextPage, EmptyRegionShowsTitlesAndOneEmptyRowAndEditStartsADocument) {
    // With no files the grid still shows one empty row, and clicking it adds nothing.
    EXPECT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(grid()->horizontalHeaderItem(6)->text(), QStringLiteral(u"当前帧"));
    click_row(0);
    EXPECT_EQ(region()->file_count, 0);

    // Editing with no file creates an empty document named txt_0_0.rvt, adds it to the region and
    // opens it at once.
    click("sbtn_edit");
    ASSERT_EQ(region()->file_count, 1);
    const QString path = doc_folder() + "txt_0_0.rvt";
    EXPECT_EQ(region()->current_file->path.str(), path);
    EXPECT_EQ(region()->current_file->V_Align, 1);
    EXPECT_EQ(region()->current_file->current_page, 0);
    QTextDocument doc;
    EXPECT_TRUE(richtext::loadDocumentFile(&doc, path));
    EXPECT_TRUE(doc.isEmpty());
    EXPECT_EQ(editor.paths, QStringList{path});
    // The editor receives the panel width plus 21: 96 + 21 = 117.
    EXPECT_EQ(editor.widths, QList<int>{96 + 21});
    // The grid keeps one row per file plus the trailing empty row.
    EXPECT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(cell(0, 1), path);
}

TEST_F(ImageTextPage, NewDocumentNeverTakesAnExistingName) {
    QDir().mkpath(doc_folder());
    // Names 0 to 200 are taken, so the new document must become txt_0_201 and leave the existing
    // files' contents as they were.
    for (int n = 0; n <= 200; ++n) {
        QFile f(doc_folder() + QStringLiteral("txt_0_%1.rvt").arg(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    click("sbtn_new_txt");
    ASSERT_EQ(region()->file_count, 1);
    EXPECT_EQ(region()->current_file->path.str(), doc_folder() + "txt_0_201.rvt");
    QFile old(doc_folder() + "txt_0_200.rvt");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "keep");
}

TEST_F(ImageTextPage, NewDocumentThatCannotBeWrittenAddsNoFile) {
    // A plain file named doc stops the folder from being created, so writing the document fails.
    QFile blocker(dir.path() + "/doc");  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    click("sbtn_new_txt");
    EXPECT_EQ(region()->file_count, 0);
    // The failure is reported once, and the editor is never called for a document that does not
    // exist.
    EXPECT_EQ(notifier.boxes.size(), 1);
    EXPECT_TRUE(editor.paths.isEmpty());
}

TEST_F(ImageTextPage, RefusedFilesShowTheirOwnReason) {
    // With room for one file the second picture and the new document are both refused with the
    // full-list message.
    screen()->max_files = 1;
    add("/pictures/a.png");
    ASSERT_EQ(region()->file_count, 1);
    add("/pictures/b.png");
    click("sbtn_new_txt");
    screen()->max_files = 8;
    // A 300-character name is refused for its length, not for the file count, once the limit is
    // raised to 8.
    add("/" + QString(300, 'x') + ".png");
    EXPECT_EQ(notifier.boxes, (QStringList{QStringLiteral(u"文件数已满!"), QStringLiteral(u"文件数已满!"),
                                           QStringLiteral(u"文件路径过长!")}));
    EXPECT_EQ(region()->file_count, 1);
    // Neither refusal left a document behind.
    EXPECT_EQ(QDir(doc_folder()).entryList(QDir::Files), QStringList());
}

TEST_F(ImageTextPage, OpenedFilesTakeTheirEffectAndAppearInTheGrid) {
    add("/pictures/a.png");
    add("/pictures/b.GIF");
    ASSERT_EQ(region()->file_count, 2);
    // A still picture takes effect 1 and a GIF takes effect 0.
    EXPECT_EQ(region()->first_file->In_Action, 1);
    EXPECT_EQ(region()->current_file->In_Action, 0);
    EXPECT_EQ(region()->current_file->current_page, 1);
    EXPECT_EQ(grid()->rowCount(), 3);
    // The first column numbers rows from 1, and the speed column shows the stored speed plus one.
    EXPECT_EQ(cell(1, 0), "2");
    EXPECT_EQ(cell(1, 1), "/pictures/b.GIF");
    EXPECT_EQ(cell(0, 3), QString::number(region()->first_file->In_Speed + 1));
    EXPECT_EQ(grid()->currentRow(), 1);
}

TEST_F(ImageTextPage, EffectChoicesStoreTheirValueAndStay) {
    add("/pictures/a.png");
    const struct {
        int item;
        int action;
        int stay;
    } cases[] = {{0, 255, 5}, {1, 0, 10}, {5, 4, 10}, {32, 31, 10}, {1, 0, 10}};
    for (const auto& c : cases) {
        choose("cbb_tj", c.item);
        EXPECT_EQ(region()->current_file->In_Action, c.action) << c.item;
        EXPECT_EQ(region()->current_file->Stay, c.stay) << c.item;
        EXPECT_EQ(cell(0, 4), QString::number(c.stay));
    }
    // The effect column shows the text after the first dot of the chosen item.
    EXPECT_EQ(cell(0, 2), find<QComboBox>("cbb_tj")->itemText(1).section('.', 1));
    // Speed item 4 stores 4 and the grid shows 5.
    choose("cbb_speed", 4);
    EXPECT_EQ(region()->current_file->In_Speed, 4);
    EXPECT_EQ(cell(0, 3), "5");
    EXPECT_EQ(redraws, 1);  // the add only: settings do not redraw
}

TEST_F(ImageTextPage, ClickingAGifRowForcesItsEffectAndLocksTheList) {
    add("/pictures/a.gif");
    add("/pictures/b.png");
    // Set by hand to something other than effect 0 so the click can be seen forcing it back.
    region()->first_file->In_Action = 7;
    click_row(0);
    EXPECT_EQ(region()->current_file_index, 0);
    EXPECT_EQ(region()->current_file->In_Action, 0);
    // Effect 0 is list item 1, and the list stays locked while the GIF is current.
    EXPECT_EQ(find<QComboBox>("cbb_tj")->currentIndex(), 1);
    EXPECT_FALSE(find<QComboBox>("cbb_tj")->isEnabled());
    click_row(1);
    EXPECT_EQ(region()->current_file_index, 1);
    EXPECT_TRUE(find<QComboBox>("cbb_tj")->isEnabled());
}

TEST_F(ImageTextPage, PageSpinShowsWithoutStoringAndNeverGoesBelowOne) {
    add("/pictures/a.png");
    file_struct* f = region()->current_file;
    f->page_count = 3;
    // A stored page beyond the count: the spin is limited to the count but the stored page is not
    // changed by the fill.
    f->current_page = 5;
    select_region_node(0, 0);
    auto* spin = find<QSpinBox>("ud_frame");
    EXPECT_EQ(spin->maximum(), 3);
    EXPECT_EQ(f->current_page, 5);
    // With no pages the spin still offers page 1 only.
    f->page_count = 0;
    select_region_node(0, 0);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 1);
    EXPECT_EQ(f->current_page, 5);

    f->page_count = 4;
    select_region_node(0, 0);
    const int before = redraws;
    // Only a change made in the spin is stored, shown in the current-page column and redrawn once.
    spin->setValue(2);
    EXPECT_EQ(f->current_page, 2);
    EXPECT_EQ(cell(0, 6), "2");
    EXPECT_EQ(redraws, before + 1);
}

TEST_F(ImageTextPage, PreviewCountsShowInTheGrid) {
    add("/pictures/a.png");
    // The last count fills the grid's count column, the frame field and the spin's maximum.
    panel->show_page_count(*region(), 1, 7);
    EXPECT_EQ(cell(0, 5), "7");
    EXPECT_EQ(find<QLineEdit>("edt_frames")->text(), "7");
    EXPECT_EQ(find<QSpinBox>("ud_frame")->maximum(), 7);
}

// In English as in Chinese every column title is whole, and the grid is no
// wider than its design: a longer title takes its room from the file column,
// so the last columns stay in view wherever the Chinese ones are.
TEST_F(ImageTextPage, EveryColumnTitleIsWholeAndTheGridKeepsItsWidth) {
    QHeaderView* header = grid()->horizontalHeader();
    const int design = header->length();
    // The seven design widths add up to 850.
    ASSERT_EQ(design, 38 + 465 + 105 + 55 + 52 + 63 + 72);
    for (const char* file : {"English.ini", "Chinese.ini"}) {
        const IniLanguageFile lang(QStringLiteral(LED_SOURCE_DIR "/data/lang/") + QLatin1String(file));
        services().language_ini = &lang;
        panel->load_captions();
        // Cleared at once because lang is destroyed at the end of each pass, and load_captions has
        // already copied the texts it needs.
        services().language_ini = nullptr;
        for (int c = 0; c < grid()->columnCount(); ++c) {
            const QString title = grid()->horizontalHeaderItem(c)->text();
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << file << " " << title.toStdString();
        }
        EXPECT_LE(header->length(), design) << file;
        EXPECT_GT(header->sectionSize(1), 300) << file;  // the file column still shows a path
    }
    // The last file loaded is Chinese.ini, so the current-page title is the Chinese one again.
    EXPECT_EQ(grid()->horizontalHeaderItem(6)->text(), QStringLiteral(u"当前帧"));
}

TEST_F(ImageTextPage, EditOpensDocumentsOnlyAndDeleteRemovesTheCurrentFile) {
    add("/pictures/a.png");
    click("sbtn_edit");
    // A picture is not a document, so editing it opens nothing.
    EXPECT_TRUE(editor.paths.isEmpty());
    add("/docs/b.rtf");
    click("sbtn_edit");
    EXPECT_EQ(editor.paths, QStringList{"/docs/b.rtf"});
    // Delete removes the current file, b.rtf, leaving a.png and one empty row.
    click("sbtn_del");
    EXPECT_EQ(region()->file_count, 1);
    EXPECT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(cell(0, 1), "/pictures/a.png");
}

// A picture that cannot be read, chosen with 打开: the window goes on while
// the reader works (打开 waits meanwhile), then the operator is told once,
// naming the file, and the region never takes it.
TEST_F(ImageTextPage, AnUnreadablePictureChosenWithOpenIsRefusedWhileTheWindowGoesOn) {
    const QString bomb = dir.path() + "/bomb.tif";
    // The fixture is copied under the test folder so the region would refer to a file the test
    // owns.
    ASSERT_TRUE(QFile::copy(testsupport::fixture("bad-inputs/tiff-deflate-14000-square-in-260-bytes.tif"), bomb));
    add(bomb);
    EXPECT_TRUE(notifier.boxes.isEmpty());  // the click is over before the reader has answered
    // The open button stays disabled while the reader is busy, so no second file can be chosen
    // meanwhile.
    EXPECT_FALSE(find<QToolButton>("sbtn_open_txt")->isEnabled());
    // Runs the event loop until the reader's answer produces the message.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !notifier.boxes.isEmpty(); }));
    ASSERT_EQ(notifier.boxes.size(), 1);
    // The message begins with the full path followed by a colon and a space.
    EXPECT_TRUE(notifier.boxes[0].startsWith(bomb + ": ")) << notifier.boxes[0].toStdString();
    EXPECT_EQ(region()->file_count, 0);
    EXPECT_EQ(grid()->rowCount(), 1);
    // Once the answer is in, the button is enabled again and the grid still has only its empty
    // row.
    EXPECT_TRUE(find<QToolButton>("sbtn_open_txt")->isEnabled());
}

}  // namespace
