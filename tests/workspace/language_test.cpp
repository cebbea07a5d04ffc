// Language list, applying a language file, its survival across a restart, and
// the way back to Chinese from the menu.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "fixture.h"
#include "model/list_ops.h"
#include "platform/apppaths.h"
#include "model/root.h"
#include "render/preview_panel.h"
#include "render/region_preview.h"
#include "shown_texts.h"
#include "test_support.h"
#include "workspace/about.h"
#include "workspace/appconfig.h"
#include "workspace/inputbox.h"
#include "workspace/language.h"
#include "workspace/mainform.h"
#include "workspace/window_table.h"

using testsupport::writeFile;

namespace {
// Matches the action's text exactly, '&' included; null when no item of the language menu has that
// caption.
QAction* language_item(const QString& caption) {
    for (QAction* a : Form1->language_items)
        if (a->text() == caption) return a;
    return nullptr;
}
}  // namespace

// Five entries, two kept: [2] is dropped for its name null, [3] because gone.ini is never written,
// and [4] because its file is a path leading out of lang/.
TEST_F(WorkspaceTest, LanguageListSkipsNullNamesMissingFilesAndPaths) {
    QDir().mkpath(folder() + "lang");
    ASSERT_TRUE(writeFile(folder() + "lang/language.ini",
                          "[language]\r\ncounts=5\r\n[1]\r\nname=English\r\nfile=en.ini\r\n"
                          "[2]\r\nname=null\r\nfile=en.ini\r\n[3]\r\nname=Gone\r\nfile=gone.ini\r\n"
                          "[4]\r\nname=Outside\r\nfile=../config.cfg\r\n[5]\r\nname=Deutsch&\r\nfile=de.ini\r\n"));
    ASSERT_TRUE(writeFile(folder() + "lang/en.ini", "[menu]\r\nFile=File\r\n"));
    ASSERT_TRUE(writeFile(folder() + "lang/de.ini", "[menu]\r\nFile=Datei\r\n"));
    // Written so that entry 4's target exists, leaving its "../" path as the only reason it is
    // dropped.
    ASSERT_TRUE(writeFile(folder() + "config.cfg", "[setting]\r\n"));
    const auto entries = ws::read_language_list(folder());
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].caption, "English");
    // Each entry's file comes back as a full path under the given folder's lang/.
    EXPECT_EQ(entries[0].file, folder() + "lang/en.ini");
    EXPECT_EQ(entries[1].caption, "Deutsch&");
    // Stored values and captions compare without '&'.
    EXPECT_EQ(ws::find_language(entries, "English&"), 0);
    EXPECT_EQ(ws::find_language(entries, "Deutsch"), 1);
    EXPECT_EQ(ws::find_language(entries, "null"), -1);
    EXPECT_EQ(ws::find_language(entries, "Français"), -1);
    // A folder with no lang/language.ini gives an empty list, not an error.
    EXPECT_TRUE(ws::read_language_list(folder() + "nowhere/").isEmpty());
}

// A "counts" far beyond the sections present stops at the sections present.
// A menu never underlines a blank: the '&' before one is left out.
TEST(MenuCaption, NoAmpersandMarksABlank) {
    // Each pair is a design caption and what a menu shows: only an '&' followed by a blank is
    // dropped, so a trailing '&', a leading mnemonic and an escaped "&&" stay; "A&&B& x" keeps its
    // "&&" and loses the '&' before the space.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"旋转90度预览& ", u"旋转90度预览 "},
        {u"文件&", u"文件&"},
        {u"&File", u"&File"},
        {u"A&&B& x", u"A&&B x"},
    };
    for (const auto& [caption, shown] : cases)
        EXPECT_EQ(ws::shown_caption(QString::fromUtf16(caption)), QString::fromUtf16(shown));
}

TEST_F(WorkspaceTest, LanguageListWithHugeCountReadsTheSectionsPresent) {
    QDir().mkpath(folder() + "lang");
    ASSERT_TRUE(QFile::copy(testsupport::fixture("bad-inputs/language-ini-counts-int-max.ini"),
                            folder() + "lang/language.ini"));
    // The fixture's counts is the int maximum; reading it gives an empty list.
    EXPECT_TRUE(ws::read_language_list(folder()).isEmpty());
    // Though counts claims 2147483647, only [2] and [7] are found: they come back in section
    // number order, Two before Seven though [7] is written first, and [02] is not taken for [2].
    ASSERT_TRUE(writeFile(folder() + "lang/language.ini",
                          "[language]\r\ncounts=2147483647\r\n[7]\r\nname=Seven\r\nfile=en.ini\r\n"
                          "[2]\r\nname=Two\r\nfile=en.ini\r\n[02]\r\nname=Padded\r\nfile=en.ini\r\n"));
    ASSERT_TRUE(writeFile(folder() + "lang/en.ini", "[menu]\r\nFile=File\r\n"));
    const auto entries = ws::read_language_list(folder());
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].caption, "Two");
    EXPECT_EQ(entries[1].caption, "Seven");
}

TEST_F(WorkspaceTest, EnglishAppliesToMenusButtonsAboutBoxAndSurvivesRestart) {
    install_led_ctl();
    install_weather();
    install_english();
    start();
    // Without a language the design captions stay.
    EXPECT_EQ(Form1->menu("N1")->title(), "文件&");
    EXPECT_EQ(Form11->windowTitle(), "关于");
    // One item only: English.ini is the only language file installed, and entries whose file is
    // missing are left out of the list.
    ASSERT_EQ(Form1->language_items.size(), 1);
    QAction* english = language_item("English");
    ASSERT_NE(english, nullptr);
    // The item carries its file's full path as its data.
    EXPECT_EQ(english->data().toString(), folder() + "lang/English.ini");
    EXPECT_FALSE(english->isChecked());

    // Applied at once, with no restart: menus, tool buttons, the about window and TForm9's title
    // all change.
    english->trigger();
    EXPECT_EQ(Form1->menu("N1")->title(), "File");
    EXPECT_EQ(Form1->menu("N19")->title(), "Screen Controls");
    EXPECT_EQ(Form1->item("N42")->text(), "Del program/region&");
    EXPECT_EQ(Form1->item("N901")->text(), "Rotate 90° preview");
    EXPECT_EQ(Form1->item("btn_search")->text(), "Serach");
    EXPECT_EQ(Form1->item("btn_usb")->text(), "USB");
    EXPECT_EQ(Form11->windowTitle(), "About");
    EXPECT_EQ(created_window("TForm9")->windowTitle(), "Send program");  // its caption loader ran
    // Untranslated items keep their design captions.
    EXPECT_EQ(Form1->item("N50")->text(), "播放文件导出&");
    EXPECT_EQ(Form1->item("btn_festival")->text(), "节日");
    EXPECT_EQ(Form1->tree_view()->topLevelItem(0)->text(0), "Screen-1");
    // The choice is recorded by its caption; the second start below shows English again with no
    // trigger.
    EXPECT_EQ(ws::config_language(), "English");
    ASSERT_NE(services().language_ini, nullptr);
    EXPECT_EQ(language_text("Message", "PasswordWrong", "x"), "Password Wrong!");
    stop();

    start();
    EXPECT_EQ(Form1->menu("N1")->title(), "File");
    EXPECT_EQ(Form1->item("btn_new")->text(), "New");
    EXPECT_EQ(Form11->windowTitle(), "About");
    stop();
    // After stop no language file stays loaded, so nothing of it carries into the next test.
    EXPECT_EQ(services().language_ini, nullptr);
}

// fr.ini translates only menu/File: every other caption falls back to an English default, not to
// the Chinese design caption, so N7 reads New and the about window About.
TEST_F(WorkspaceTest, MissingKeyShowsTheEnglishDefault) {
    install_led_ctl();
    install_weather();
    QDir().mkpath(folder() + "lang");
    ASSERT_TRUE(
        writeFile(folder() + "lang/language.ini", "[language]\r\ncounts=1\r\n[1]\r\nname=Francais\r\nfile=fr.ini\r\n"));
    ASSERT_TRUE(writeFile(folder() + "lang/fr.ini", "[menu]\r\nFile=Fichier\r\n"));
    start();
    language_item("Francais")->trigger();
    EXPECT_EQ(Form1->menu("N1")->title(), "Fichier");
    EXPECT_EQ(Form1->item("N7")->text(), "New");
    EXPECT_EQ(Form1->item("N21")->text(), "Suspend&");
    EXPECT_EQ(Form1->menu("N15")->title(), "Language");
    EXPECT_EQ(Form1->item("btn_single")->text(), "Subtitle");
    EXPECT_EQ(Form11->windowTitle(), "About");
    EXPECT_EQ(Form1->tree_view()->topLevelItem(0)->text(0), "Screen-1");
    stop();
}

// The file is removed after start, so the item is still listed; triggering it only warns with the
// full path, keeps the design captions, loads nothing and records null as the language.
TEST_F(WorkspaceTest, LanguageFileGoneSinceStartKeepsEverything) {
    install_led_ctl();
    install_weather();
    install_english();
    start();
    QAction* english = language_item("English");
    ASSERT_TRUE(QFile::remove(folder() + "lang/English.ini"));
    english->trigger();
    EXPECT_EQ(notifier_.messages, QStringList{folder() + "lang/English.ini不存在!"});
    EXPECT_EQ(Form1->menu("N1")->title(), "文件&");
    EXPECT_EQ(services().language_ini, nullptr);
    EXPECT_EQ(ws::config_language(), "null");
    stop();
}

// In the English window the same is said in English.
TEST_F(WorkspaceTest, ALanguageFileGoneIsSaidInTheLanguageOfTheWindows) {
    install_led_ctl();
    install_weather();
    install_english();
    ASSERT_TRUE(QFile::copy(QStringLiteral(LED_SOURCE_DIR "/data/lang/Chinese.ini"), folder() + "lang/Chinese.ini"));
    start();
    // English is applied first; the missing Chinese.ini is then reported in English with the same
    // path form, and the menus stay English.
    language_item("English")->trigger();
    ASSERT_TRUE(QFile::remove(folder() + "lang/Chinese.ini"));
    language_item(QStringLiteral(u"简体中文"))->trigger();
    EXPECT_EQ(notifier_.messages, QStringList{folder() + "lang/Chinese.ini does not exist!"});
    EXPECT_EQ(Form1->menu("N1")->title(), "File");
    stop();
}

// TForm12, registered with 11, runs before TForm18, registered with 17, though TForm18 is
// registered first; a second trigger of the language already applied runs both loaders again
// instead of doing nothing.
TEST_F(WorkspaceTest, CaptionLoadersRunInTheirOrderEachTimeALanguageIsApplied) {
    install_led_ctl();
    install_weather();
    install_english();
    QStringList calls;
    start();
    // Stand-ins in place of two translatable windows, registered out of
    // loader order.
    register_window(
        17, "TForm18", [] { return new QWidget(); }, [&](QWidget*) { calls << "TForm18"; });
    register_window(
        11, "TForm12", [] { return new QWidget(); }, [&](QWidget*) { calls << "TForm12"; });
    create_registered_windows();
    language_item("English")->trigger();
    language_item("English")->trigger();
    EXPECT_EQ(calls, (QStringList{"TForm12", "TForm18", "TForm12", "TForm18"}));
    stop();
}

namespace {
// Every caption, with Qt's own OK and Cancel under "qt".
QMap<QString, QString> shown_texts_and_qt_buttons() {
    QMap<QString, QString> texts = testsupport::shown_texts();
    // A fresh button box each time, so its texts are what Qt gives under the language in force at
    // that moment.
    QDialogButtonBox qt(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    texts["qt/ok"] = qt.button(QDialogButtonBox::Ok)->text();
    texts["qt/cancel"] = qt.button(QDialogButtonBox::Cancel)->text();
    return texts;
}

// The operator opens the language menu from the menu bar and clicks the item.
void choose_language_from_menu(const QString& caption) {
    QMenuBar* bar = Form1->menuBar();
    QMenu* languages = Form1->menu("N15");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(languages->menuAction()).center());
    // The item's place is taken from the opened menu, so the click waits until the menu is shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(languages));
    QAction* item = language_item(caption);
    ASSERT_NE(item, nullptr) << caption.toStdString();
    QTest::mouseClick(languages, Qt::LeftButton, {}, languages->actionGeometry(item).center());
}
}  // namespace

// English and back to Chinese from the menu: every text the English file
// changed reads Chinese again (the menus and tool buttons exactly as
// designed), and Qt's own buttons follow the language.
TEST_F(WorkspaceTest, EnglishAndBackToChineseFromTheLanguageMenu) {
    install_led_ctl();
    install_weather();
    install_english();
    ASSERT_TRUE(QFile::copy(QStringLiteral(LED_SOURCE_DIR "/data/lang/Chinese.ini"), folder() + "lang/Chinese.ini"));
    start();
    // Every shown text before any language is applied, to compare the way back against.
    const QMap<QString, QString> chinese = shown_texts_and_qt_buttons();
    EXPECT_EQ(chinese["qt/ok"], QStringLiteral(u"确定"));

    choose_language_from_menu("English");
    const QMap<QString, QString> english = shown_texts_and_qt_buttons();
    EXPECT_EQ(Form1->menu("N1")->title(), "File");
    EXPECT_EQ(english["qt/cancel"], QStringLiteral("Cancel"));

    choose_language_from_menu(QStringLiteral(u"简体中文"));
    const QMap<QString, QString> back = shown_texts_and_qt_buttons();
    EXPECT_EQ(ws::config_language(), QStringLiteral(u"简体中文"));
    EXPECT_EQ(back["qt/ok"], QStringLiteral(u"确定"));
    // After the way back, each menu item and tool button reads its design caption in the form a
    // menu shows it, blank-marking '&' dropped.
    for (const ws::caption_row& r : ws::menu_caption_table() + ws::button_caption_table())
        EXPECT_EQ(Form1->item(QString::fromLatin1(r.control))->text(), ws::shown_caption(QString::fromUtf8(r.design)))
            << r.control;
    // Only texts that English changed are checked: each must no longer read its English form;
    // texts English left alone are skipped.
    for (auto it = chinese.begin(); it != chinese.end(); ++it) {
        if (english.value(it.key()) != it.value()) {
            EXPECT_NE(back.value(it.key()), english.value(it.key())) << it.key().toStdString() << " stayed English";
        }
    }
    stop();
}

// Both commands behind an access code say a wrong code in the language of a
// file at the chosen language path: after a choice whose file had gone, the
// language applied before stays on the menus but the message is Chinese.
TEST_F(WorkspaceTest, AWrongAccessCodeIsSaidInTheLanguageOfTheFileAtTheChosenPath) {
    install_led_ctl();
    install_weather();
    QDir().mkpath(folder() + "lang");
    ASSERT_TRUE(writeFile(folder() + "lang/language.ini",
                          "[language]\r\ncounts=2\r\n[1]\r\nname=Francais\r\nfile=fr.ini\r\n"
                          "[2]\r\nname=Gone\r\nfile=gone.ini\r\n"));
    ASSERT_TRUE(writeFile(folder() + "lang/fr.ini", "[menu]\r\nFile=Fichier\r\n[Message]\r\nPasswordWrong=Code faux\r\n"));
    ASSERT_TRUE(writeFile(folder() + "lang/gone.ini", "[menu]\r\nFile=Weg\r\n"));
    start();
    // Enables the command, types "1" as its access code through the notifier's input box, and
    // returns what the operator was told; "1" is wrong for both commands.
    auto said = [this](const char* command) {
        notifier_.messages.clear();
        notifier_.typed = QStringList{"1"};
        QAction* a = Form1->item(QString::fromLatin1(command));
        a->setEnabled(true);
        a->trigger();
        return notifier_.messages;
    };
    const char* commands[] = {"N6", "N40"};  // screen parameters, multi-function region
    for (const char* c : commands) {
        EXPECT_EQ(said(c), QStringList{QStringLiteral(u"密码错误!")}) << c;
    }

    // With fr.ini applied the message is its own [Message] PasswordWrong.
    language_item("Francais")->trigger();
    for (const char* c : commands) {
        EXPECT_EQ(said(c), QStringList{"Code faux"}) << c;
    }

    // gone.ini is removed after start, so Gone is still listed; choosing it leaves the French
    // menus in place, but no file is at the chosen path and the message falls back to Chinese.
    ASSERT_TRUE(QFile::remove(folder() + "lang/gone.ini"));
    language_item("Gone")->trigger();
    ASSERT_EQ(Form1->menu("N1")->title(), "Fichier");
    for (const char* c : commands) {
        EXPECT_EQ(said(c), QStringList{QStringLiteral(u"密码错误!")}) << c;
    }
    stop();
}

// What a region's preview writes of its own (here: a picture that cannot be
// read) speaks the language chosen from the menu at once.
TEST_F(WorkspaceTest, ARegionsOwnMarkFollowsTheLanguageChosen) {
    install_led_ctl();
    install_weather();
    install_english();
    render::preview_panel_standin panel;
    render::region_preview preview(panel);
    // Installed before start, so the region's preview is drawn into an image the test can read.
    render::install_region_preview(preview);
    start();
    Form1->sbtn_programClick();
    Form1->sbtn_imageClick();
    const QString bomb = folder() + "bomb.tif";
    // The fixture is a picture the reader refuses, so the region is marked rather than drawn.
    ASSERT_TRUE(QFile::copy(testsupport::fixture("bad-inputs/tiff-deflate-14000-square-in-260-bytes.tif"), bomb));
    ASSERT_TRUE(add_file(current_screen(), bomb));
    window_struct* region = current_screen()->play_list->current_program->current_region;
    ASSERT_TRUE(region && region->region_panel && region->region_panel->picture());
    const QImage* shown = region->region_panel->picture();
    const auto red = [&] {  // the outline aside
        for (int y = 1; y + 1 < shown->height(); ++y)
            for (int x = 1; x + 1 < shown->width(); ++x)
                if (shown->pixel(x, y) == qRgb(255, 0, 0)) return true;
        return false;
    };
    draw_window_preview(region);
    // The refusal comes from the reader; the region is then marked in red.
    ASSERT_TRUE(testsupport::waitUntil(red));
    // Kept for comparison: once English is chosen the mark is still red, but the image differs
    // because the mark's own text is redrawn in English.
    const QImage chinese = *shown;

    choose_language_from_menu("English");
    EXPECT_TRUE(red());
    EXPECT_NE(*shown, chinese);
    stop();
    // Cleared after stop because the hook refers to preview, a local that ends with this test.
    services().draw_window_preview = nullptr;
}
