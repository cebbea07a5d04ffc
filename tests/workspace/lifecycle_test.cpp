// Start-up, first show, shutdown save and the configuration file.
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QScrollArea>

#include "fixture.h"
#include "model/Struct.h"
#include "platform/apppaths.h"
#include "platform/codepage.h"
#include "platform/profile.h"
#include "test_support.h"
#include "ui_mainform.h"
#include "workspace/appconfig.h"
#include "workspace/project_io.h"
#include "workspace/windows.h"
#include "workspace/mainform.h"

using testsupport::writeFile;

namespace {
QString last_prj() { return ws::config_last_project(); }
}  // namespace

TEST_F(WorkspaceTest, StartShowsMaximisedWindowWithDocksAndShutdownSavesAndReopens) {
    install_led_ctl();
    install_weather();
    start();

    EXPECT_TRUE(notifier_.messages.isEmpty()) << notifier_.messages.join('|').toStdString();
    ASSERT_TRUE(Form1->isVisible());
    EXPECT_TRUE(Form1->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(Form1->windowTitle(), "BrivaneLED 2013");
    EXPECT_EQ(Form1->ui->pnl_left->widget(), created_window("TForm2"));
    EXPECT_EQ(Form1->ui->pnl_bottom->widget(), created_window("TForm3"));
    EXPECT_TRUE(Form1->ui->pnl_left->isVisible());
    EXPECT_TRUE(Form1->ui->pnl_bottom->isVisible());
    EXPECT_FALSE(Form1->ui->pnl_right->isVisible());
    EXPECT_EQ(Form1->dockWidgetArea(Form1->ui->pnl_left), Qt::LeftDockWidgetArea);
    EXPECT_EQ(Form1->dockWidgetArea(Form1->ui->pnl_bottom), Qt::BottomDockWidgetArea);
    EXPECT_EQ(created_window("TForm3")->height(), 224);
    // The canvas sits in the scroll box with the screen's size.
    QWidget* canvas = created_window("TForm4");
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(Form1->ui->scrlbx_display->isAncestorOf(canvas));
    EXPECT_TRUE(canvas->isVisible());
    EXPECT_EQ(Form1->ui->scrlbx_display->widget()->size(), canvas->size());
    EXPECT_EQ(canvas->size(), QSize(current_screen()->play_list->card.Screen_Width,
                                    current_screen()->play_list->card.Screen_Height));
    // Work folders next to the program; nothing reopened, so the USB boxes are ticked.
    EXPECT_TRUE(QFileInfo(folder() + "tmp").isDir());
    EXPECT_TRUE(QFileInfo(folder() + "prj_tmp/txt").isDir());
    EXPECT_TRUE(QFileInfo(folder() + "prj_tmp/doc").isDir());
    EXPECT_TRUE(Form1->remembered.usb_tick_param_scan);
    // No config.cfg: no language, rotation 0, small icons, sending boxes unticked.
    EXPECT_EQ(services().language_ini, nullptr);
    EXPECT_EQ(Form1->menu("N1")->title(), "文件&");
    EXPECT_TRUE(Form1->ui->N5->isChecked());
    EXPECT_FALSE(Form1->ui->N901->isChecked());
    EXPECT_TRUE(Form1->ui->N44->isChecked());
    EXPECT_FALSE(Form1->ui->N43->isChecked());
    EXPECT_FALSE(Form1->remembered.auto_clear);
    EXPECT_FALSE(Form1->remembered.auto_close);
    EXPECT_EQ(Form1->remembered.server_port, "50615");
    // Every other window stays hidden.
    EXPECT_FALSE(created_window("TForm5")->isVisible());
    EXPECT_FALSE(created_window("TForm6")->isVisible());
    EXPECT_FALSE(created_window("TForm11")->isVisible());

    // Something to keep: one program.
    Form1->sbtn_programClick();
    const QString programName = current_screen()->play_list->current_program->Program_Name.str();
    stop();

    const QString saved = folder() + "prj/led_0.led";
    EXPECT_TRUE(QFileInfo(saved).isFile());
    EXPECT_EQ(last_prj(), saved);

    // The next start reopens it.
    start();
    EXPECT_TRUE(notifier_.messages.isEmpty()) << notifier_.messages.join('|').toStdString();
    ASSERT_NE(current_screen()->play_list, nullptr);
    EXPECT_EQ(current_screen()->play_list->program_count, 1);
    EXPECT_EQ(current_screen()->play_list->card.Prj_File, saved);
    EXPECT_EQ(current_screen()->play_list->first_program->Program_Name.str(), programName);
    EXPECT_FALSE(Form1->remembered.usb_tick_param_scan);
    stop();
    // Its own path is kept: no second file.
    EXPECT_FALSE(QFileInfo::exists(folder() + "prj/led_1.led"));
    EXPECT_EQ(last_prj(), saved);
}

TEST_F(WorkspaceTest, MissingControllerFileClosesWithoutSaving) {
    install_weather();
    write_config("[setting]\r\nlast_prj=keep.led\r\n");
    start();
    EXPECT_EQ(notifier_.messages, QStringList{QStringLiteral("找不到 led.ctl  ,请重新安装!")});
    pump(100);
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_TRUE(Form1->start_failed());
    EXPECT_FALSE(QFileInfo::exists(folder() + "prj"));
    EXPECT_EQ(last_prj(), "keep.led");
}

TEST_F(WorkspaceTest, IncompleteWeatherLibraryGivesBothMessagesAndClosesWithoutSaving) {
    install_led_ctl();
    install_weather(QStringLiteral(INCOMPLETE_WEATHER));
    start();
    EXPECT_EQ(notifier_.messages,
              (QStringList{QStringLiteral("W_GetCityWeather API Error!"), QStringLiteral("\"Weather.dll\" Error!")}));
    pump(100);
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_FALSE(QFileInfo::exists(folder() + "prj"));
    EXPECT_FALSE(QFileInfo::exists(folder() + "config.cfg"));
}

TEST_F(WorkspaceTest, MissingWeatherLibraryGivesOneMessage) {
    install_led_ctl();
    start();
    EXPECT_EQ(notifier_.messages, QStringList{QStringLiteral("\"Weather.dll\" Error!")});
    pump(100);
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_FALSE(QFileInfo::exists(folder() + "prj"));
}

TEST_F(WorkspaceTest, ShutdownNameNeverReplacesAnExistingProject) {
    const QString prj = folder() + "prj/";
    QDir().mkpath(prj);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(writeFile(prj + QStringLiteral("led_%1.led").arg(i), "x"));
    EXPECT_EQ(free_project_name(prj), prj + "led_5.led");
    for (int i = 5; i <= 1000; ++i) ASSERT_TRUE(writeFile(prj + QStringLiteral("led_%1.led").arg(i), "x"));
    EXPECT_EQ(free_project_name(prj), prj + "led_1001.led");
}

TEST_F(WorkspaceTest, ShutdownSaveThatFailsLeavesLastProjectAlone) {
    install_led_ctl();
    install_weather();
    write_config("[setting]\r\nlast_prj=\r\n");
    project_io().write = [](const QString&) { return false; };
    start();
    stop();
    EXPECT_EQ(last_prj(), "");
}

TEST_F(WorkspaceTest, ConfigInGbkAndUtf16ReadsAlike) {
    const QString text = QStringLiteral("[setting]\r\ntitle=交通信息 LED\r\nlanguage=English&\r\npreview mode=2\r\n"
                                        "Icons size=2\r\nauto clear=1\r\nauto close=0\r\nlast_prj=D:\\项目\\a.led\r\n");
    QByteArray gbk;
    ASSERT_TRUE(plat::encodeText(text, QStringLiteral("GBK"), &gbk));
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    for (const QByteArray& bytes : {gbk, utf16}) {
        write_config(bytes);
        EXPECT_EQ(ws::config_title(), QStringLiteral("交通信息 LED"));
        EXPECT_EQ(ws::config_language(), "English&");
        EXPECT_EQ(ws::config_preview_mode(), 2);
        EXPECT_TRUE(ws::config_large_icons());
        EXPECT_TRUE(ws::config_auto_clear());
        EXPECT_FALSE(ws::config_auto_close());
        EXPECT_EQ(ws::config_last_project(), QStringLiteral("D:\\项目\\a.led"));
    }
}

TEST_F(WorkspaceTest, NoConfigGivesTheDefaults) {
    EXPECT_EQ(ws::config_title(), "BrivaneLED 2013");
    EXPECT_EQ(ws::config_language(), "null");
    EXPECT_EQ(ws::config_preview_mode(), 0);
    EXPECT_FALSE(ws::config_large_icons());
    EXPECT_FALSE(ws::config_auto_clear());
    EXPECT_FALSE(ws::config_auto_close());
    EXPECT_EQ(ws::config_last_project(), "");
    EXPECT_EQ(ws::config_host_folder(), "/Dravisk/");
    EXPECT_EQ(ws::config_page_address(), "");
    write_config("[setting]\r\npreview mode=abc\r\nIcons size=0\r\n");
    EXPECT_EQ(ws::config_preview_mode(), 0);
}

TEST_F(WorkspaceTest, RememberedSettingsAreRestoredAtFirstShow) {
    install_led_ctl();
    install_weather();
    write_config("[setting]\r\ntitle=My Screens\r\npreview mode=2\r\nIcons size=2\r\nauto close=1\r\n"
                 "server ip=127.0.0.9\r\nserver port=6000\r\n");
    start();
    EXPECT_EQ(Form1->windowTitle(), "My Screens");
    EXPECT_EQ(Form1->pm_play_tag, 2);
    EXPECT_FALSE(Form1->ui->N5->isChecked());
    EXPECT_TRUE(Form1->ui->N1801->isChecked());
    EXPECT_TRUE(Form1->ui->N43->isChecked());
    EXPECT_FALSE(Form1->ui->N44->isChecked());
    EXPECT_EQ(Form1->ui->tlb_main->iconSize(), QSize(24, 24));
    EXPECT_FALSE(Form1->remembered.auto_clear);
    EXPECT_TRUE(Form1->remembered.auto_close);
    EXPECT_EQ(Form1->remembered.server_ip, "127.0.0.9");
    EXPECT_EQ(Form1->remembered.server_port, "6000");

    // The icon and rotation commands write their keys back.
    Form1->ui->N44->trigger();
    EXPECT_EQ(ws::cfg_read_integer(ws::kIconsSize, -1), 0);
    EXPECT_EQ(Form1->ui->tlb_main->iconSize(), QSize(16, 16));
    Form1->ui->N2701->trigger();
    EXPECT_EQ(ws::cfg_read_string(ws::kPreviewMode, ""), "3");
    EXPECT_TRUE(Form1->ui->N2701->isChecked());
    EXPECT_FALSE(Form1->ui->N1801->isChecked());
    stop();
}

TEST_F(WorkspaceTest, MenuAndToolBarCarryEveryItem) {
    install_led_ctl();
    install_weather();
    start();
    // Tool bar order, images and hidden buttons.
    QStringList names;
    for (QAction* a : Form1->ui->tlb_main->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(names.join(' '),
              "btn_new btn_open btn_save_as - btn_program - btn_single btn_image btn_clock btn_dial btn_timer "
              "btn_festival - btn_delete - btn_search btn_light - btn_preview btn_stop - btn_send btn_usb btn_3gprs");
    EXPECT_EQ(Form1->item("btn_timer")->property("imageIndex").toInt(), 17);
    EXPECT_EQ(Form1->item("btn_usb")->property("imageIndex").toInt(), 15);
    EXPECT_FALSE(Form1->item("btn_festival")->isVisible());
    EXPECT_FALSE(Form1->item("btn_3gprs")->isVisible());
    EXPECT_FALSE(Form1->item("btn_new")->icon().isNull());
    // Play-control tags and rotation tags.
    const std::pair<const char*, int> tags[] = {{"N21", 3}, {"N23", 5}, {"N22", 1}, {"N24", 6}, {"N25", 7},
                                                {"N28", 5}, {"N29", 4}, {"N26", 255}, {"N5", 0}, {"N901", 1},
                                                {"N1801", 2}, {"N2701", 3}};
    for (auto [name, tag] : tags) EXPECT_EQ(Form1->item(name)->property("tag").toInt(), tag) << name;
    // Design-time disabled region commands.
    EXPECT_FALSE(Form1->item("N38")->isEnabled());
    EXPECT_FALSE(Form1->item("N39")->isEnabled());
    EXPECT_FALSE(Form1->item("N40")->isEnabled());
    EXPECT_TRUE(Form1->item("N48")->isEnabled());
    EXPECT_EQ(Form1->item("N2")->text(), "设置&");
    EXPECT_EQ(Form1->item("N901")->text(), "旋转90度预览& ");
    // The top-level menus in order.
    QStringList tops;
    for (QAction* a : Form1->ui->mm_main->actions()) tops << a->menu()->objectName();
    EXPECT_EQ(tops.join(' '), "N1 N2 N31 N17 N15 N3");
    stop();
}
