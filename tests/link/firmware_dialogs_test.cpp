// The controller program dialog and the USB update dialog as the operator
// uses them: the check of a chosen program against the expected type, an
// update and the read-back over a serial link to the fake controller, and an
// update set saved from the dialog's boxes and rows.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "dialog_fixtures.h"
#include "disk_faults.h"
#include "model/effects_colours.h"
#include "workspace_doubles.h"

using dialogtest::FirmwareDialog;
using dialogtest::lines_of;
using dialogtest::UsbDialog;
using firmwaretest::program_file;
using testsupport::control;
using testsupport::readFile;

TEST_F(FirmwareDialog, OnlyAProgramOfTheExpectedTypeEnablesTheUpdate) {
    const QString good = file("good.app", program_file(0x21, 100));
    const QString other = file("other.app", program_file(0x22, 100));
    auto* update = control<QPushButton>(&form, "btn_update");
    EXPECT_FALSE(update->isEnabled());

    next_choice = good;
    form.btn_openClick();
    EXPECT_EQ(filters, QStringList{"*.app"});
    EXPECT_EQ(control<QLineEdit>(&form, "edt_file_name")->text(), good);
    EXPECT_EQ(lines_of(&form, "redt_info"),
              QStringList({"Controller type : KT-R5", "Ver : V1.02", "Date/Time : 2024-05-06 10:00"}));
    EXPECT_TRUE(update->isEnabled());

    next_choice = other;
    form.btn_openClick();
    EXPECT_EQ(lines_of(&form, "redt_info"), QStringList({"Controller type : KT-R5", "Controller type unmatch !!!"}));
    EXPECT_FALSE(update->isEnabled());

    next_choice.clear();  // cancelled: nothing changes
    form.btn_openClick();
    EXPECT_EQ(control<QLineEdit>(&form, "edt_file_name")->text(), other);

    // A file no update can carry is refused by its size, unread.
    next_choice = firmwaretest::sparse_file(dir.filePath("huge.app"));
    form.btn_openClick();
    EXPECT_EQ(lines_of(&form, "redt_info"),
              QStringList(
                  {"文件大小错误!",
                   QStringLiteral(u"%1: 文件有 42949672960 字节, 超过升级所能传送的 67110911 字节").arg(next_choice)}));
    EXPECT_FALSE(update->isEnabled());

    next_choice = good;
    form.btn_openClick();
    ASSERT_TRUE(update->isEnabled());
    form.set_expected_type(0x22);  // shown again for another controller
    form.show();
    EXPECT_FALSE(update->isEnabled());
    EXPECT_EQ(lines_of(&form, "redt_info").last(), "Controller type unmatch !!!");
    EXPECT_TRUE(asker.boxes.isEmpty());
}

TEST_F(FirmwareDialog, AnUpdateOverTheSerialLinkIsReadBack) {
    use_serial();
    const QByteArray program = program_file(0x21, 2500);
    host.fake().set_firmware_key(program);
    next_choice = file("good.app", program);
    form.btn_openClick();
    ASSERT_TRUE(transfer_ends([&] { control<QPushButton>(&form, "btn_update")->click(); }));
    EXPECT_EQ(asker.boxes, QStringList{"升级完成!"});
    EXPECT_EQ(host.fake().scrambled_program(), program.mid(2048));
    EXPECT_TRUE(control<QPushButton>(&form, "btn_update")->isEnabled());

    ASSERT_TRUE(transfer_ends([&] { control<QPushButton>(&form, "btn_read")->click(); }));
    const QStringList read_back{"Controller type : KT-R5", "Ver : V1.02", "Date/Time : 2024-05-06 10:00"};
    EXPECT_EQ(lines_of(&form, "redt_read_info"), read_back);
    EXPECT_TRUE(host.fake().errors().isEmpty()) << host.fake().errors().join('\n').toStdString();

    // While another transfer holds the link the read-back says so, sends
    // nothing, and the box keeps what it showed.
    asker.boxes.clear();
    const qsizetype frames = host.fake().frames().size();
    {
        const link_hold other_transfer(*link);
        control<QPushButton>(&form, "btn_read")->click();
    }
    EXPECT_EQ(asker.boxes, QStringList{"正在通信中,请稍候..."});
    EXPECT_EQ(lines_of(&form, "redt_read_info"), read_back);
    EXPECT_EQ(host.fake().frames().size(), frames);
}

// A stop (the main window's close asks it) in the middle of an update: the
// frame in flight has its answer, nothing follows, the progress bar and the
// message log say the update was stopped, the button is back; the next
// update takes the word off the bar.
TEST_F(FirmwareDialog, AStoppedUpdateSaysSoAndTheNextOneStartsClean) {
    use_serial();
    RecordingLog log;
    services().log = &log;
    host.fake().set_default_ack(fake::ack_action::after(300));
    link->timing.ack_wait_ms = 20;  // a second to answer
    next_choice = file("good.app", program_file(0x21, 6 * 512 + 100));
    form.btn_openClick();
    auto* flash = control<QPushButton>(&form, "btn_spi_flash");
    auto* bar = control<QProgressBar>(&form, "pb1");
    flash->click();
    EXPECT_FALSE(flash->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return host.fake().frame_log().contains(QStringLiteral("serial flash block 1 512")); }, 30000));
    ASSERT_TRUE(link->stop_transfer_and_wait());
    // Delivered there and then: no event loop ran since the stop.
    EXPECT_FALSE(link_in_use(*link));
    EXPECT_TRUE(flash->isEnabled());
    EXPECT_TRUE(bar->isTextVisible());
    EXPECT_EQ(bar->text(), QStringLiteral("传输已停止"));
    EXPECT_EQ(log.texts(LOG_RED), QStringList{"传输已停止"});
    EXPECT_EQ(status.texts.last(), QStringLiteral("传输已停止"));
    EXPECT_TRUE(asker.boxes.isEmpty()) << asker.boxes.join('|').toStdString();
    // At most the frame that went out as the stop came follows block 1.
    const QStringList frames = host.fake().frame_log();
    EXPECT_EQ(frames.mid(0, 2), QStringList({"serial flash block 0 512", "serial flash block 1 512"}));
    EXPECT_LE(frames.size(), 3);
    EXPECT_FALSE(frames.join('\n').contains(QStringLiteral("announce")));
    EXPECT_TRUE(port_opens_again());

    host.fake().set_default_ack(fake::ack_action::accept_with());
    ASSERT_TRUE(transfer_ends([&] { flash->click(); }));
    EXPECT_FALSE(bar->isTextVisible());
    EXPECT_EQ(asker.boxes, QStringList{"升级完成!"});
    services().log = nullptr;
}

TEST_F(FirmwareDialog, TheFontButtonsSendTheirOwnFile) {
    use_tcp();
    next_choice = file("gb.bin", QByteArray(700, 'g'));
    form.btn_zk_gb_openClick();
    EXPECT_EQ(filters, QStringList{"*.bin"});
    control<QPushButton>(&form, "btn_zk_download_asc")->click();  // no ASCII font chosen
    ASSERT_TRUE(transfer_ends([&] { control<QPushButton>(&form, "btn_zk_download_gb")->click(); }));
    EXPECT_EQ(asker.boxes, QStringList({"请先选择文件", "发送完成!"}));
    ASSERT_TRUE(wait_events(2));
    EXPECT_EQ(host.fake().font(0xC2), QByteArray(700, 'g'));
}

// A controller program or a font chosen with "..." that is no regular file
// (a FIFO, a socket, a folder, a device, a link to a FIFO whose name holds
// a placeholder) is named in the box with the reason, in the windows'
// language, under the "Error!" the dialog has always shown; nothing waits
// on it and nothing goes to the controller.
TEST_F(FirmwareDialog, AChosenFileThatIsNoRegularFileIsNamedWithTheReason) {
    use_tcp();
    form.show();
    std::vector<testsupport::special_file> chosen = testsupport::special_files(dir.path());
    ASSERT_EQ(chosen.size(), 4u);
    const QString fifo_link = dir.filePath("q%1.app");
    ASSERT_TRUE(QFile::link(chosen[0].path, fifo_link));
    chosen.push_back({"a link to a FIFO", fifo_link});
    struct language {
        const char* file;  // none: the program's own Chinese
        QString not_regular, folder;
    };
    const language languages[] = {
        {nullptr, QStringLiteral(u"不是普通文件(管道、设备或套接字)"), QStringLiteral(u"这是一个文件夹")},
        {"English.ini", "Not a regular file (a pipe, a device or a socket)", "Is a directory"},
    };
    auto* update = control<QPushButton>(&form, "btn_update");
    for (const language& l : languages) {
        std::unique_ptr<IniLanguageFile> lang;
        if (l.file) lang = std::make_unique<IniLanguageFile>(QStringLiteral(LED_SOURCE_DIR "/data/lang/") + l.file);
        services().language_ini = lang.get();
        for (const testsupport::special_file& f : chosen) {
            SCOPED_TRACE(std::string(f.what) + (l.file ? " in English" : " in Chinese"));
            const QString told = "Error!\n" + f.path + ": " + (f.path == dir.path() ? l.folder : l.not_regular);
            asker.boxes.clear();
            next_choice = f.path;
            testsupport::within_deadline("choosing the program file",
                                         [&] { control<QToolButton>(&form, "btn_open")->click(); });
            EXPECT_EQ(asker.boxes.join('|').toStdString(), told.toStdString());
            EXPECT_FALSE(update->isEnabled());

            asker.boxes.clear();
            control<QToolButton>(&form, "btn_zk_ascii_open")->click();
            testsupport::within_deadline("downloading the font",
                                         [&] { control<QPushButton>(&form, "btn_zk_download_asc")->click(); });
            EXPECT_EQ(asker.boxes.join('|').toStdString(), told.toStdString());
        }
        services().language_ini = nullptr;
    }
    EXPECT_TRUE(host.fake().frames().isEmpty());
}

TEST_F(UsbDialog, SavesTheTickedRowsOnTheChosenDrive) {
    found = {stick(drive.path())};
    form.show();
    auto* drives = control<QComboBox>(&form, "cbb_usb_drv");
    ASSERT_EQ(drives->count(), 1);
    EXPECT_EQ(drives->currentText(), drive.path() + "(STICK) - vfat");
    auto* rows = control<QListWidget>(&form, "chklst_prg");
    rows->item(1)->setCheckState(Qt::Unchecked);
    rows->item(3)->setCheckState(Qt::Unchecked);
    control<QPushButton>(&form, "btn_save_usb")->click();
    const QString folder = drive.path() + "/led/";
    EXPECT_EQ(notifier.boxes, QStringList{"成功保存 ( " + folder + " )"});
    EXPECT_TRUE(form.status_text().endsWith("  成功保存"));
    EXPECT_EQ(readFile(folder + "update.txt"), "ver=1.0\r\nprogram=0,1,3,\r\nend\r\n");
    EXPECT_EQ(readFile(folder + "prg3.prz"), QByteArray(30, 'p'));
}

TEST_F(UsbDialog, WithoutADriveNothingIsSaved) {
    form.show();
    EXPECT_EQ(control<QComboBox>(&form, "cbb_usb_drv")->count(), 0);
    control<QPushButton>(&form, "btn_save_usb")->click();
    EXPECT_EQ(notifier.boxes, QStringList{"未找到USB设备,请插入后刷新并选择!"});

    found = {stick(drive.path())};  // plugged in, then refreshed
    control<QPushButton>(&form, "btn_refresh")->click();
    EXPECT_EQ(control<QComboBox>(&form, "cbb_usb_drv")->currentIndex(), 0);
}

// The drive's free space is asked for at its root before the set's folder
// is made; a set that does not fit leaves the drive as it was.
TEST_F(UsbDialog, ADriveWithoutRoomIsLeftAsItWas) {
    found = {stick(drive.path())};
    QStringList asked;
    form.space = [&](const QString& path) {
        asked << path;
        return usbset::drive_space{1024, 512};
    };
    form.show();
    control<QPushButton>(&form, "btn_save_usb")->click();
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_TRUE(notifier.boxes[0].startsWith(QStringLiteral("USB设备空间不足: 需要 ")))
        << notifier.boxes[0].toStdString();
    EXPECT_EQ(asked, QStringList{drive.path()});
    EXPECT_FALSE(QFileInfo::exists(drive.path() + "/led"));
    EXPECT_TRUE(form.status_text().isEmpty());
}

TEST_F(UsbDialog, TheBoxesShowTheirControlsAndTheProgramChoiceIsChecked) {
    form.show();
    auto* setting = control<QPushButton>(&form, "btn_setting");
    EXPECT_FALSE(setting->isVisible());
    control<QCheckBox>(&form, "chk_scan")->click();
    EXPECT_TRUE(setting->isVisible());
    EXPECT_EQ(setting->toolTip(), "控制器型号: KT-R5\n长:192      高:64\n颜色:双色\nOE极性:高有效   数据极性:负极性\n"
                                  "扫描参数: P10");
    // Shown again for another screen with the tick kept: the hint is that screen's.
    form.hide();
    card.Screen_Width = 384;
    card.Screen_Type = "P16";
    form.show();
    EXPECT_EQ(setting->toolTip(), "控制器型号: KT-R5\n长:384      高:64\n颜色:双色\nOE极性:高有效   数据极性:负极性\n"
                                  "扫描参数: P16");
    control<QCheckBox>(&form, "chk_scan")->click();
    EXPECT_FALSE(setting->isVisible());

    control<QCheckBox>(&form, "chk_prg")->click();
    EXPECT_FALSE(control<QListWidget>(&form, "chklst_prg")->isEnabled());
    EXPECT_FALSE(control<QCheckBox>(&form, "chk_clear")->isEnabled());

    control<QCheckBox>(&form, "chk_update_firmware")->click();
    auto* path = control<QLineEdit>(&form, "edt_firmware");
    EXPECT_TRUE(path->isVisible());
    next_choice = program.filePath("good.app");
    ASSERT_TRUE(testsupport::writeFile(next_choice, program_file(3, 10)));
    control<QPushButton>(&form, "btn_firmware")->click();
    EXPECT_EQ(path->text(), next_choice);
    QByteArray bad = program_file(3, 10);
    bad[100] = char(bad[100] ^ 1);
    next_choice = program.filePath("bad.app");
    ASSERT_TRUE(testsupport::writeFile(next_choice, bad));
    control<QPushButton>(&form, "btn_firmware")->click();
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_TRUE(notifier.boxes[0].startsWith("File Type Error!\n" + next_choice + QStringLiteral(u": 校验字节")))
        << notifier.boxes[0].toStdString();
    EXPECT_TRUE(path->text().isEmpty());
}

// The drive listed when the dialog opened was pulled out before 保存: the
// set goes nowhere, the mount-point folder left on the computer's own disk
// stays empty, and the box says the drive is gone.
TEST_F(UsbDialog, ADriveThatWentAwayWhileTheDialogWasOpenGetsNothing) {
    found = {stick(drive.path())};
    form.show();
    plugged = false;
    control<QPushButton>(&form, "btn_save_usb")->click();
    EXPECT_EQ(notifier.boxes,
              QStringList{QStringLiteral(u"USB设备 %1 已不在(已拔出或未挂载),未写入任何文件!").arg(drive.path())});
    EXPECT_TRUE(QDir(drive.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(form.status_text().isEmpty());

    notifier.boxes.clear();
    plugged = true;  // back in
    control<QPushButton>(&form, "btn_save_usb")->click();
    EXPECT_EQ(notifier.boxes, QStringList{"成功保存 ( " + drive.path() + "/led/ )"});
    EXPECT_TRUE(form.status_text().endsWith(QStringLiteral(u"  成功保存")));

    // Pulled out again: the earlier success no longer shows as the last result.
    plugged = false;
    control<QPushButton>(&form, "btn_save_usb")->click();
    EXPECT_TRUE(form.status_text().isEmpty());
}

// The same with a real file system and the system's look at it.
TEST_F(UsbDialog, ARealDriveUnmountedWhileTheDialogWasOpenGetsNothing) {
    testsupport::SmallDisk disk(256 * 1024);
    SKIP_WITHOUT_SMALL_DISK(disk);
    const QString root = QDir::cleanPath(disk.path());
    found = {stick(root)};
    form.mounted = nullptr;
    form.show();
    control<QPushButton>(&form, "btn_save_usb")->click();
    EXPECT_EQ(notifier.boxes, QStringList{"成功保存 ( " + root + "/led/ )"});
    EXPECT_EQ(readFile(root + "/led/update.txt"), "ver=1.0\r\nprogram=0,1,2,3,4,\r\nend\r\n");

    ASSERT_TRUE(disk.unmount());
    notifier.boxes.clear();
    control<QPushButton>(&form, "btn_save_usb")->click();
    EXPECT_EQ(notifier.boxes,
              QStringList{QStringLiteral(u"USB设备 %1 已不在(已拔出或未挂载),未写入任何文件!").arg(root)});
    EXPECT_TRUE(QDir(root).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}
