// Start-up, first show, shutdown save and the configuration file.
#include "controls.h"
#include "disk_faults.h"
#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "fixture.h"
#include "link/dialogs/device_list.h"
#include "model/Struct.h"
#include "platform/apppaths.h"
#include "platform/atomic_file.h"
#include "platform/file_names.h"
#include "platform/codepage.h"
#include "platform/profile.h"
#include "test_support.h"
#include "workspace/appconfig.h"
#include "workspace/mainform.h"
#include "workspace/stop_signals.h"
#include "workspace/window_table.h"
#include "workspace_doubles.h"

using testsupport::control;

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
    EXPECT_EQ(control<QDockWidget>(Form1, "pnl_left")->widget(), created_window("TForm2"));
    EXPECT_EQ(control<QDockWidget>(Form1, "pnl_bottom")->widget(), created_window("TForm3"));
    EXPECT_TRUE(control<QDockWidget>(Form1, "pnl_left")->isVisible());
    EXPECT_TRUE(control<QDockWidget>(Form1, "pnl_bottom")->isVisible());
    EXPECT_FALSE(control<QDockWidget>(Form1, "pnl_right")->isVisible());
    EXPECT_EQ(Form1->dockWidgetArea(control<QDockWidget>(Form1, "pnl_left")), Qt::LeftDockWidgetArea);
    EXPECT_EQ(Form1->dockWidgetArea(control<QDockWidget>(Form1, "pnl_bottom")), Qt::BottomDockWidgetArea);
    EXPECT_EQ(created_window("TForm3")->height(), 224);
    // The canvas sits in the scroll box with the screen's size.
    QWidget* canvas = created_window("TForm4");
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(control<QScrollArea>(Form1, "scrlbx_display")->isAncestorOf(canvas));
    EXPECT_TRUE(canvas->isVisible());
    // Centred in the visible part of the scroll box, which holds it whole.
    auto* area = control<QScrollArea>(Form1, "scrlbx_display");
    const QSize box = area->viewport()->size();
    EXPECT_EQ(canvas->pos(), QPoint(std::max(0, (box.width() - canvas->width()) / 2),
                                    std::max(0, (box.height() - canvas->height()) / 2)));
    EXPECT_TRUE(QRect(QPoint(0, 0), area->widget()->size()).contains(canvas->geometry()));
    EXPECT_EQ(canvas->size(),
              QSize(current_screen()->play_list->card.Screen_Width, current_screen()->play_list->card.Screen_Height));
    // Work folders next to the program; nothing reopened, so the USB boxes are ticked.
    EXPECT_TRUE(QFileInfo(folder() + "tmp").isDir());
    EXPECT_TRUE(QFileInfo(folder() + "prj_tmp/txt").isDir());
    EXPECT_TRUE(QFileInfo(folder() + "prj_tmp/doc").isDir());
    EXPECT_TRUE(Form1->remembered.usb_tick_param_scan);
    // No config.cfg: no language, rotation 0, small icons, sending boxes unticked.
    EXPECT_EQ(services().language_ini, nullptr);
    EXPECT_EQ(Form1->menu("N1")->title(), "文件&");
    EXPECT_TRUE(control<QAction>(Form1, "N5")->isChecked());
    EXPECT_FALSE(control<QAction>(Form1, "N901")->isChecked());
    EXPECT_TRUE(control<QAction>(Form1, "N44")->isChecked());
    EXPECT_FALSE(control<QAction>(Form1, "N43")->isChecked());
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

// Closing a project that cannot be saved (a file stands where its folder
// belongs) offers what New and Open offer. The first question gives the file
// and the reason; saving elsewhere writes the project there and remembers it;
// declining asks again, naming the file that will not be saved: closing
// without it leaves "last_prj" alone, cancelling keeps the program running
// with the edits and the project as it was, and a later close asks again. A
// stop from the system asks nothing and tells once what it could not keep.
TEST_F(WorkspaceTest, ClosingAProjectThatCannotBeSavedOffersTheChoicesOfNewAndOpen) {
    install_led_ctl();
    install_weather();
    ASSERT_TRUE(writeFile(folder() + "prj", "x"));
    const QString failed = folder() + "prj/led_0.led";
    const QString elsewhere = folder() + "elsewhere.led";
    const QString first_question =
        QStringLiteral(u"保存工程失败: %1: 路径中有一项不是文件夹\n是否将工程另存为其他文件?").arg(failed);
    const QString second_question = QStringLiteral(u"以下文件将不会被保存:\n%1\n是否不保存而关闭程序?").arg(failed);

    struct Case {
        const char* what;
        QList<bool> answers;
        bool dialog_chooses = false;  // the save dialog gives `elsewhere`, or is cancelled
        QStringList asked;
        bool closes = true;
    } cases[] = {
        {"save elsewhere", {true}, true, {first_question}},
        {"close without saving", {false, true}, false, {first_question, second_question}},
        {"dialog cancelled, close without saving", {true, true}, false, {first_question, second_question}},
        {"cancel the close", {false, false}, false, {first_question, second_question}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(elsewhere);
        write_config("[setting]\r\nlast_prj=\r\n");
        start();
        Form1->sbtn_programClick();
        Form1->sbtn_programClick();
        notifier_.messages.clear();
        notifier_.answers = c.answers;
        Form1->choose_file = [&](file_dialog) { return c.dialog_chooses ? elsewhere : QString(); };

        EXPECT_EQ(Form1->close(), c.closes);
        EXPECT_EQ(Form1->isVisible(), !c.closes);
        EXPECT_EQ(notifier_.messages, c.asked);
        EXPECT_EQ(QFileInfo::exists(elsewhere), c.dialog_chooses);
        EXPECT_EQ(last_prj(), c.dialog_chooses ? elsewhere : QString());
        EXPECT_EQ(testsupport::readFile(folder() + "prj"), "x");
        if (!c.closes) {
            // Still at work: the edits are there, the project has no path.
            EXPECT_EQ(current_screen()->play_list->program_count, 2);
            EXPECT_TRUE(current_screen()->play_list->card.Prj_File.isEmpty());
            Form1->sbtn_programClick();
            notifier_.messages.clear();
            notifier_.answers = {false, true};
            EXPECT_TRUE(Form1->close());
            EXPECT_EQ(notifier_.messages, QStringList({first_question, second_question}));
            EXPECT_EQ(last_prj(), "");
        }
        stop();
        if (c.dialog_chooses) {
            start();
            EXPECT_EQ(current_screen()->play_list->card.Prj_File, elsewhere);
            EXPECT_EQ(current_screen()->play_list->program_count, 2);
            stop();
        }
    }

    write_config("[setting]\r\nlast_prj=\r\n");
    RecordingLog log;
    services().log = &log;
    start();
    notifier_.messages.clear();
    ASSERT_TRUE(close_window_on_stop_signals(Form1));
    ::raise(SIGTERM);
    for (int i = 0; i < 100 && Form1->isVisible(); ++i) pump(50);
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_TRUE(notifier_.messages.isEmpty()) << notifier_.messages.join('|').toStdString();
    EXPECT_EQ(log.texts(LOG_RED),
              QStringList{QStringLiteral(u"保存工程失败: %1: 路径中有一项不是文件夹\n以下文件将不会被保存:\n%1").arg(failed)});
    EXPECT_EQ(last_prj(), "");
    stop();
}

// With the program folder's disk full, "config.cfg" cannot be written: the
// first failure is shown with the file and the reason, the next ones (the
// icon size, "last_prj" after the project was saved elsewhere at closing)
// are only logged.
TEST_F(WorkspaceTest, ConfigWritesThatFailAreToldOnce) {
    testsupport::SmallDisk disk(2 * 1024 * 1024);
    SKIP_WITHOUT_SMALL_DISK(disk);
    plat::setProgramFolder(disk.path());
    install_led_ctl();
    install_weather();
    install_english();
    write_config("[setting]\r\n");
    const QByteArray config = testsupport::readFile(folder() + "config.cfg");
    RecordingLog log;
    services().log = &log;
    start();
    ASSERT_TRUE(disk.fill());
    const auto failures = [&] {
        int n = 0;
        for (const LogLine& l : log.lines) n += l.colour == LOG_RED && l.text.contains(folder() + "config.cfg");
        return n;
    };

    QAction* english = nullptr;
    for (QAction* a : Form1->language_items)
        if (a->text() == "English") english = a;
    ASSERT_NE(english, nullptr);
    english->trigger();
    ASSERT_EQ(notifier_.messages.size(), 1);
    EXPECT_TRUE(notifier_.messages[0].contains(folder() + "config.cfg")) << notifier_.messages[0].toStdString();
    EXPECT_TRUE(notifier_.messages[0].endsWith(": No space left on device")) << notifier_.messages[0].toStdString();
    // The same failure again is neither shown nor logged again.
    Form1->item("N43")->trigger();
    EXPECT_EQ(notifier_.messages.size(), 1);
    EXPECT_EQ(failures(), 1);

    const QString elsewhere = dir_.path() + "/elsewhere.led";
    Form1->sbtn_programClick();
    Form1->choose_file = [&](file_dialog) { return elsewhere; };
    notifier_.answer = true;
    stop();
    EXPECT_TRUE(QFileInfo(elsewhere).isFile());
    ASSERT_EQ(notifier_.messages.size(), 2);  // the failure above and the save question
    EXPECT_TRUE(notifier_.messages[1].contains(folder() + "prj/led_0.led"));
    EXPECT_EQ(failures(), 1);  // "last_prj" fails as the others did
    EXPECT_EQ(testsupport::readFile(folder() + "config.cfg"), config);
}

// A huge config.cfg is refused with a message: the program starts with the
// defaults and leaves the file as it was, also at shutdown.
TEST_F(WorkspaceTest, OversizedConfigIsRefusedAndLeftAlone) {
    install_led_ctl();
    install_weather();
    QByteArray config = "[setting]\r\ntitle=Mine\r\n;";
    config += QByteArray(plat::IniFile::kSizeLimit, 'x');
    write_config(config);
    start();
    ASSERT_EQ(notifier_.messages.size(), 1);
    EXPECT_TRUE(notifier_.messages[0].contains(folder() + "config.cfg")) << notifier_.messages[0].toStdString();
    EXPECT_EQ(Form1->windowTitle(), "BrivaneLED 2013");
    stop();
    EXPECT_TRUE(QFileInfo(folder() + "prj/led_0.led").isFile());
    EXPECT_TRUE(testsupport::readFile(folder() + "config.cfg") == config);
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

// "last_prj" may name a file by bytes that are no text (GBK "测试", a byte
// of no encoding at all, then a byte order mark, which is a character of its
// own there): the project is reopened by those bytes, saved
// there again at closing, and the key keeps them. A remembered project that
// is there but cannot be opened is said so, and the empty project of a run
// that made nothing does not take its place in "last_prj".
TEST_F(WorkspaceTest, ALastProjectNamedByBytesThatAreNoTextIsReopenedAndKept) {
    install_led_ctl();
    install_weather();
    start();
    Form1->sbtn_programClick();
    stop();
    const QByteArray name = QFile::encodeName(folder()) + "\xb2\xe2\xca\xd4\xff\xef\xbb\xbf.led";
    ASSERT_EQ(::rename(QFile::encodeName(folder() + "prj/led_0.led").constData(), name.constData()), 0);
    const QByteArray config = "[setting]\r\nlast_prj=" + name + "\r\n";
    write_config(config);

    start();
    EXPECT_TRUE(notifier_.messages.isEmpty()) << notifier_.messages.join('|').toStdString();
    ASSERT_NE(current_screen()->play_list, nullptr);
    EXPECT_EQ(current_screen()->play_list->program_count, 1);
    EXPECT_EQ(plat::file_name_bytes(current_screen()->play_list->card.Prj_File), name);
    Form1->sbtn_programClick();
    stop();
    EXPECT_EQ(testsupport::readFile(folder() + "config.cfg"), config);
    EXPECT_FALSE(QFileInfo::exists(folder() + "prj/led_0.led"));
    start();
    EXPECT_EQ(current_screen()->play_list->program_count, 2);
    stop();

    ASSERT_TRUE(plat::write_file_atomically(plat::file_name_text(name), "not a project"));
    start();
    // The file reopened at start is named: the operator did not choose it.
    EXPECT_EQ(notifier_.messages, QStringList{QStringLiteral(u"文件已损坏无法识别的格式\n") + plat::file_name_text(name)});
    stop();
    EXPECT_TRUE(QFileInfo(folder() + "prj/led_0.led").isFile());  // closing saves, as always
    EXPECT_EQ(testsupport::readFile(folder() + "config.cfg"), config);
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
    ws::apply_config_server_defaults();
    EXPECT_EQ(new_screen_server_defaults().name, builtin_server_defaults().name);
    EXPECT_EQ(new_screen_server_defaults().password, builtin_server_defaults().password);
    // The code pages are settings; a name iconv does not know is refused.
    write_config("[setting]\r\noem code page=CP437\r\n");
    EXPECT_TRUE(ws::apply_config_code_pages());
    EXPECT_EQ(plat::systemCodePage(), "GBK");
    EXPECT_EQ(plat::oemCodePage(), "CP437");
    write_config("[setting]\r\ncode page=NO-SUCH-PAGE\r\noem code page=GBK\r\n");
    EXPECT_FALSE(ws::apply_config_code_pages());
    EXPECT_EQ(plat::systemCodePage(), "GBK");
    EXPECT_EQ(plat::oemCodePage(), "GBK");
    write_config("[setting]\r\npreview mode=abc\r\nIcons size=0\r\n");
    EXPECT_EQ(ws::config_preview_mode(), 0);
}

TEST_F(WorkspaceTest, RememberedSettingsAreRestoredAtFirstShow) {
    install_led_ctl();
    install_weather();
    write_config("[setting]\r\ntitle=My Screens\r\npreview mode=2\r\nIcons size=2\r\nauto close=1\r\n"
                 "server ip=127.0.0.9\r\nserver port=6000\r\ndefault server name=relay-user\r\n");
    start();
    EXPECT_EQ(Form1->windowTitle(), "My Screens");
    // The relay account a new screen starts with is a setting; what is not set
    // keeps the built-in value.
    const control_card_struct& card = current_screen()->play_list->card;
    EXPECT_EQ(card.Screen_Server_Name, "relay-user");
    EXPECT_EQ(card.Screen_Server_Password, builtin_server_defaults().password);
    EXPECT_EQ(Form1->pm_play_tag, 2);
    EXPECT_FALSE(control<QAction>(Form1, "N5")->isChecked());
    EXPECT_TRUE(control<QAction>(Form1, "N1801")->isChecked());
    EXPECT_TRUE(control<QAction>(Form1, "N43")->isChecked());
    EXPECT_FALSE(control<QAction>(Form1, "N44")->isChecked());
    EXPECT_EQ(control<QToolBar>(Form1, "tlb_main")->iconSize(), QSize(24, 24));
    EXPECT_FALSE(Form1->remembered.auto_clear);
    EXPECT_TRUE(Form1->remembered.auto_close);
    auto* send = qobject_cast<TForm9*>(created_window("TForm9"));
    ASSERT_NE(send, nullptr);
    EXPECT_FALSE(send->isVisible());
    EXPECT_FALSE(control<QCheckBox>(send, "chk_auto_clear")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(send, "chk_auto_close")->isChecked());
    // The link reports its state in the status bar's second panel.
    ASSERT_EQ(send->link().status, static_cast<LinkStatusPanel*>(Form1));
    send->link().set_status(QStringLiteral("正在连接..."));
    EXPECT_EQ(Form1->stat1_panel[1]->text(), QStringLiteral("正在连接..."));
    // A long state shows whole: the panel grows with its text.
    const QString connected = QStringLiteral("Connected to the screen (IP 192.168.1.229)Successfully!");
    send->link().set_status(connected);
    pump();
    EXPECT_GE(Form1->stat1_panel[1]->contentsRect().width(),
              Form1->stat1_panel[1]->fontMetrics().horizontalAdvance(connected));
    EXPECT_EQ(Form1->remembered.server_ip, "127.0.0.9");
    EXPECT_EQ(Form1->remembered.server_port, "6000");
    // Reading the settings stores nothing back.
    EXPECT_EQ(ws::cfg_read_integer(ws::kIconsSize, -1), 2);

    // The icon and rotation commands write their keys back.
    control<QAction>(Form1, "N44")->trigger();
    EXPECT_EQ(ws::cfg_read_integer(ws::kIconsSize, -1), 0);
    EXPECT_EQ(control<QToolBar>(Form1, "tlb_main")->iconSize(), QSize(16, 16));
    control<QAction>(Form1, "N2701")->trigger();
    EXPECT_EQ(ws::cfg_read_string(ws::kPreviewMode, ""), "3");
    EXPECT_TRUE(control<QAction>(Form1, "N2701")->isChecked());
    EXPECT_FALSE(control<QAction>(Form1, "N1801")->isChecked());
    stop();
}

namespace {
// "name caption [tag] [image] [hidden] [disabled]" of each entry; separators
// by name (or "-" where they have none), sub-menus by their menu name.
QStringList describe(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions) {
        if (a->isSeparator()) {
            out << (a->objectName().isEmpty() ? QStringLiteral("-") : a->objectName() + QStringLiteral(" -"));
            continue;
        }
        const QString name = a->menu() ? a->menu()->objectName() : a->objectName();
        QString line = name + ' ' + (a->menu() ? a->menu()->title() : a->text());
        if (a->property("tag").isValid()) line += QStringLiteral(" tag=") + a->property("tag").toString();
        if (a->property("imageIndex").isValid())
            line += QStringLiteral(" image=") + a->property("imageIndex").toString();
        // A hidden action reads as disabled as well.
        if (!a->isVisible())
            line += QStringLiteral(" hidden");
        else if (!a->isEnabled())
            line += QStringLiteral(" disabled");
        out << line;
    }
    return out;
}
}  // namespace

TEST_F(WorkspaceTest, MenuAndToolBarCarryEveryItem) {
    install_led_ctl();
    install_weather();
    start();
    const std::pair<const char*, QStringList> menus[] = {
        {"mm_main", {"N1 文件&", "N2 设置&", "N31 编辑&", "N17 视图&", "N15 语言&", "N3 帮助&"}},
        {"N1",
         {"N7 新建节目文件&", "N8 打开节目文件&", "N9 节目文件另存&", "N10 -", "N50 播放文件导出&", "N51 播放文件导入&",
          "N49 -", "N4 退出&"}},
        {"N2",
         {"N6 设置屏参&", "N16 查找显示屏&", "N13 -", "N12 亮度调整&", "N14 校正时间&", "N18 -", "N19 播放控制&",
          "N20 -", "N45 定时开关屏&", "N52 控制器程序维护&"}},
        {"N19",
         {"N21 暂停播放& tag=3", "N23 继续播放& tag=5", "N22 下一节目& tag=1", "N24 进入自测& tag=6",
          "N25 退出自测& tag=7", "-", "N28 开屏& tag=5", "N29 关屏& tag=4", "-", "N26 复位控制器& tag=255"}},
        {"N31",
         {"N32 添加节目&", "N33 -", "N34 添加字幕区域&", "N35 添加图文区域&", "N36 添加时间区域&", "N37 添加表盘区域&",
          "N38 添加计时区域&", "N39 添加传感器区域&", "N40 添加万能区域&",
          "N46 添加动态字库区域&", "N47 添加动态绘图区域&", "N48 添加天气区域&", "N41 -", "N42 删除&"}},
        {"N17", {"N43 大图标&", "N44 小图标&"}},
        {"N3", {"N11 关于&"}},
        {"pm_play",
         {"N5 正常预览& tag=0", "N901 旋转90度预览  tag=1", "N1801 旋转180度预览  tag=2",
          "N2701 旋转270度预览  tag=3"}},
    };
    for (const auto& [name, items] : menus) {
        QWidget* w = Form1->findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(describe(w->actions()).join('\n').toStdString(), items.join('\n').toStdString()) << name;
    }
    EXPECT_TRUE(Form1->menu("N15")->actions().isEmpty());  // no language list here

    EXPECT_EQ(describe(control<QToolBar>(Form1, "tlb_main")->actions()).join('\n').toStdString(),
              QStringList({"btn_new 新建 image=1",
                           "btn_open 打开 image=2",
                           "btn_save_as 另存 image=3",
                           "-",
                           "btn_program 节目 image=4",
                           "-",
                           "btn_single 字幕 image=5",
                           "btn_image 图文 image=6",
                           "btn_clock 时间 image=7",
                           "btn_dial 表盘 image=8",
                           "btn_timer 计时 image=17",
                           "btn_festival 节日 image=14 hidden",
                           "-",
                           "btn_delete 删除 image=9",
                           "-",
                           "btn_search 搜索 image=19",
                           "btn_light 调亮 image=20",
                           "-",
                           "btn_preview 预览 image=10",
                           "btn_stop 停止 image=11",
                           "-",
                           "btn_send 发送 image=12",
                           "btn_usb USB image=15",
                           "btn_3gprs 3GPRS image=13 hidden"})
                  .join('\n')
                  .toStdString());
    for (QAction* a : control<QToolBar>(Form1, "tlb_main")->actions())
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
        }
    // The preview button drops the rotation menu down.
    auto* preview = qobject_cast<QToolButton*>(
        control<QToolBar>(Form1, "tlb_main")->widgetForAction(control<QAction>(Form1, "btn_preview")));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->menu(), control<QMenu>(Form1, "pm_play"));
    EXPECT_EQ(control<QToolBar>(Form1, "tlb_main")->height(), 30);
    stop();
}
