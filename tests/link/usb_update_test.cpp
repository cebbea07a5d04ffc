// The USB update set written into a folder standing in for a removable
// drive: "update.txt" to the byte, "para.cfg" at its offsets, the copies,
// every refusal before anything is written, and which drives count as
// removable.
#include <sys/stat.h>

#include "link/removable_drives.h"
#include "usb_set_fixture.h"

using firmwaretest::xor_checked;
using testsupport::hex;
using testsupport::readFile;
using testsupport::writeFile;
using usbtest::UsbSet;

// Ticked row r copies bundle r + 1, so rows 0 and 2 give prg1 and prg3. With clear set, the
// program line also lists 0 ahead of the bundle numbers; the test below that turns clear off gets
// "program=2," for row 1.
TEST_F(UsbSet, RowsOneAndThreeOfFourWithClear) {
    request.programs = true;
    request.clear = true;
    request.ticked_rows = {0, 2};
    ASSERT_TRUE(save());
    EXPECT_EQ(readFile(on_drive("update.txt")), "ver=1.0\r\nprogram=0,1,3,\r\nend\r\n");
    EXPECT_EQ(readFile(on_drive("prg1.prz")), bundles[0]);
    EXPECT_EQ(readFile(on_drive("prg3.prz")), bundles[2]);
    // Parameters were not asked for, so no para.cfg is written.
    EXPECT_EQ(written(), QStringList({"prg1.prz", "prg3.prz", "update.txt"}));
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

TEST_F(UsbSet, ParameterFileAtItsOffsets) {
    request.parameters = true;
    ASSERT_TRUE(save());
    // The expected record is 512 zero bytes with each field placed at its offset, then wrapped by
    // xor_checked.
    QByteArray want(512, '\0');
    want.replace(0, 8, "gui_sfpl");
    want[13] = 'A';
    want.replace(32, 5, hex("4C 45 44 C6 C1"));  // "LED屏" in GBK
    want.replace(112, 7, hex("00 C0 00 40 02 02 02"));
    EXPECT_EQ(readFile(on_drive("para.cfg")), xor_checked(want));
    EXPECT_EQ(readFile(on_drive("update.txt")), "ver=1.0\r\nparameter=para.cfg\r\nend\r\n");
}

// The name field is 80 bytes at offset 32, and the name is cut so that it ends between whole
// characters.
TEST_F(UsbSet, LongNamesAreCutBetweenCharacters) {
    const QString wide40 = QString(40, QChar(0x663E));  // 显, two bytes each
    struct row {
        QString name;
        QByteArray field;
    } rows[] = {
        {"a" + wide40, "a" + hex("CF D4").repeated(39)},  // 81 bytes: the last character goes
        {wide40, hex("CF D4").repeated(39)},              // 80 bytes: 78 kept, not 79
        {QString(79, 'n'), QByteArray(79, 'n')},
    };
    for (const row& r : rows) {
        card.Screen_Name() = r.name;
        const QByteArray file = usbset::parameter_file(card);
        // The field is padded with zeros to 80 bytes. For the 40 two-byte characters, 78 bytes are
        // kept rather than 79, so at most 79 bytes are used and no character is split.
        EXPECT_EQ(file.mid(32, 80), r.field + QByteArray(80 - r.field.size(), '\0')) << r.name.size();
        // The bytes at 112 are unchanged, so a long name never spills past its field.
        EXPECT_EQ(file.mid(112, 2), hex("00 C0"));
    }
}

TEST_F(UsbSet, TimerSwitchLinesForOneActiveSlot) {
    request.timer_switch = true;
    card.timer_slots[0] = {85, 480, 1110, 0, {}};
    card.timer_slots[1] = {0, 900, 60, 0, {}};  // off: its inverted times do not matter
    // Equal on and off times are accepted; only an off time earlier than the on time is refused,
    // as in the "inverted slot" row further down.
    card.timer_slots[2] = {85, 600, 600, 0, {}};
    card.timer_switch_on = 1;
    ASSERT_TRUE(save());
    EXPECT_EQ(readFile(on_drive("update.txt")),
              "ver=1.0\r\nswitch0=480,1110\r\nswitch1=off\r\nswitch2=600,600\r\nend\r\n");

    // With the switch off, every slot is written as off, whatever its own flag.
    card.timer_switch_on = 0;
    ASSERT_TRUE(save());
    EXPECT_EQ(readFile(on_drive("update.txt")), "ver=1.0\r\nswitch0=off\r\nswitch1=off\r\nswitch2=off\r\nend\r\n");
}

TEST_F(UsbSet, EveryLineInItsOrderAndTheCopiesWhole) {
    install_scan("tail");
    const QByteArray program_app = firmwaretest::program_file(5, 300);
    ASSERT_TRUE(writeFile(program.filePath("new.app"), program_app));
    request.time = true;
    request.clock = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9));
    request.parameters = request.scan = request.brightness = request.timer_switch = true;
    request.programs = true;
    request.clear = false;
    request.ticked_rows = {1};
    request.firmware = true;
    choose_program(program.filePath("new.app"));
    // The level 200 is written as a signed byte: 200 - 256 = -56.
    card.Screen_B_Mode = 1;  // the level byte is written in every mode
    card.brightness[0] = 200;
    ASSERT_TRUE(save());
    // The lines come in a fixed order: time, parameter, scan, brightness, the three switches,
    // program, firmware. Ticked row 1 gives "program=2," and has no 0 because clear is off.
    EXPECT_EQ(readFile(on_drive("update.txt")),
              "ver=1.0\r\ntime=2024-03-05,07:08:09\r\nparameter=para.cfg\r\nscan=scan.cfg\r\nbrightness=-56\r\n"
              "switch0=off\r\nswitch1=off\r\nswitch2=off\r\nprogram=2,\r\nfirmware=firmware.app\r\nend\r\n");
    // The copy holds the tail appended after the wrapped scan data, so the whole file is copied
    // and not only the checked part.
    EXPECT_EQ(readFile(on_drive("scan.cfg")), readFile(program.filePath("zx/P10.zx")));
    EXPECT_EQ(readFile(on_drive("firmware.app")), program_app);
    EXPECT_EQ(readFile(on_drive("prg2.prz")), bundles[1]);
}

TEST_F(UsbSet, EveryCheckRunsBeforeAnythingIsWritten) {
    install_scan();
    const QString chosen = program.filePath("chosen.app");
    ASSERT_TRUE(writeFile(chosen, firmwaretest::program_file(5, 300)));
    // Bundle 4 is made one byte over the 131072-byte limit. It stays that size for every row but
    // matters only to "bundle too big", which ticks row 3.
    ASSERT_TRUE(writeFile(program.filePath("tmp/prg4/prg4.prz"), QByteArray(131073, 'b')));
    struct row {
        const char* what;
        std::function<void()> set;
        QString message;
    } rows[] = {
        {"no drive", [&] { request.drive.root.clear(); }, "未找到USB设备,请插入后刷新并选择!"},
        {"drive gone", [&] { plugged = false; }, "USB设备 " + drive.path() + " 已不在(已拔出或未挂载),未写入任何文件!"},
        {"inverted slot",
         [&] {
             request.timer_switch = true;
             card.timer_switch_on = 1;
             card.timer_slots[1] = {85, 1110, 480, 0, {}};
         },
         "关屏时间必须大于开屏时间,请重新设置"},
        {"missing bundle",
         [&] {
             request.programs = true;
             // Row 4 would be bundle 5, which was never written.
             request.ticked_rows = {0, 4};
         },
         "无法打开 " + program.filePath("tmp/prg5/prg5.prz")},
        {"bundle too big",
         [&] {
             request.programs = true;
             request.ticked_rows = {3};
         },
         "当前节目已超出节目最大空间(131072字节),请重新修改后发送!"},
        {"no program file", [&] { request.firmware = true; }, "程序文件不存在!"},
        {"program file gone",
         [&] {
             request.firmware = true;
             choose_program(chosen);
             QFile::rename(chosen, chosen + ".moved");
         },
         QStringLiteral(u"程序文件不存在!\n%1: 文件或文件夹不存在").arg(chosen)},
        {"program file rewritten after the choice",
         [&] {
             request.firmware = true;
             choose_program(chosen);
             ASSERT_TRUE(writeFile(chosen, firmwaretest::program_file(5, 300, 8)));
         },
         QStringLiteral(u"Error!\n%1: 文件在选择之后已被改动, 请重新选择").arg(chosen)},
        {"program file moved over after the choice",
         [&] {
             request.firmware = true;
             choose_program(chosen);
             ASSERT_TRUE(writeFile(chosen + ".new", firmwaretest::program_file(5, 300, 9)));
             // Replacing the file through a rename is caught just as an in-place rewrite is. A
             // later test shows that a new timestamp with the same bytes is taken.
             ASSERT_TRUE(QFile::remove(chosen) && QFile::rename(chosen + ".new", chosen));
         },
         QStringLiteral(u"Error!\n%1: 文件在选择之后已被改动, 请重新选择").arg(chosen)},
        {"scan type not a plain name",
         [&] {
             request.scan = true;
             card.Screen_Type = "../zx/P10";
         },
         "扫描参数 [ ../zx/P10 ] 不是有效的文件名!"},
        {"scan file missing",
         [&] {
             request.scan = true;
             card.Screen_Type = "P16";
         },
         "无法打开扫描参数配置文件 " + program.filePath("zx/P16.zx") + " !"},
    };
    // The base is taken after the scan file and the chosen program are in place, so each row
    // starts from the same request and card and changes only its own part.
    const usbset::update_request base = request;
    const control_card_struct base_card = card;
    const QByteArray chosen_bytes = readFile(chosen);
    for (const row& r : rows) {
        request = base;
        card = base_card;
        plugged = true;
        // Rows rename or rewrite the chosen file, so its bytes are put back before each row.
        ASSERT_TRUE(writeFile(chosen, chosen_bytes));
        // Parameters are always asked for, so a check that let the set through would write to the
        // drive and fail the check on led below.
        request.parameters = true;
        notifier.boxes.clear();
        r.set();
        EXPECT_FALSE(save()) << r.what;
        EXPECT_EQ(notifier.boxes, QStringList{r.message}) << r.what;
        // Not even the led folder exists, so every check runs before the drive is touched.
        EXPECT_FALSE(QFileInfo::exists(drive.filePath("led"))) << r.what;
    }
}

// A program file touched (or chmod-ed) after its choice holds the bytes
// chosen: the set takes it.
TEST_F(UsbSet, AProgramFileTouchedAfterItsChoiceIsTaken) {
    const QString chosen = program.filePath("chosen.app");
    const QByteArray bytes = firmwaretest::program_file(5, 300);
    ASSERT_TRUE(writeFile(chosen, bytes));
    request.firmware = true;
    choose_program(chosen);
    QFile f(chosen);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    f.close();
    ASSERT_TRUE(save()) << notifier.boxes.join('\n').toStdString();
    EXPECT_EQ(readFile(on_drive("firmware.app")), bytes);
}

TEST_F(UsbSet, AParameterFileThatCannotBeWrittenStopsWithNoLineFileLeft) {
    ASSERT_TRUE(writeFile(on_drive("update.txt"), "ver=1.0\r\nend\r\n"));
    // A folder is put where para.cfg goes, so writing that file fails.
    ASSERT_TRUE(QDir().mkpath(on_drive("para.cfg")));  // a folder where the file goes
    request.parameters = true;
    request.programs = true;
    request.ticked_rows = {0};
    EXPECT_FALSE(save());
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_TRUE(notifier.boxes[0].startsWith("生成文件失败!" + on_drive("para.cfg")));
    // Only the blocking folder remains. The old update.txt is gone and bundle 1 was never copied,
    // so the drive holds no line file pointing at a partial set.
    EXPECT_EQ(written(), QStringList{"para.cfg"});
}

TEST(RemovableDrives, TheDiskOfAPartitionDecides) {
    QTemporaryDir sys;
    // A fake system tree is built in which only the disk folders carry a removable flag;
    // partitions are bare subfolders of their disk.
    ASSERT_TRUE(writeFile(sys.filePath("block/sdb/removable"), "1\n"));
    ASSERT_TRUE(QDir().mkpath(sys.filePath("block/sdb/sdb1")));
    ASSERT_TRUE(writeFile(sys.filePath("block/sda/removable"), "0\n"));
    ASSERT_TRUE(QDir().mkpath(sys.filePath("block/sda/sda1")));
    ASSERT_TRUE(writeFile(sys.filePath("block/mmcblk0/removable"), "1\n"));
    ASSERT_TRUE(QDir().mkpath(sys.filePath("block/mmcblk0/mmcblk0p1")));
    const struct {
        const char* device;
        bool removable;
    } rows[] = {{"/dev/sdb1", true},  {"/dev/sdb", true},   {"/dev/mmcblk0p1", true},
                {"/dev/sda1", false}, {"/dev/sdc1", false}, {"/dev/..", false}};
    for (const auto& r : rows) EXPECT_EQ(usbset::is_removable_device(r.device, sys.path()), r.removable) << r.device;
    // The list text for a drive is built as root(label) - file system.
    EXPECT_EQ(usbset::drive_entry_text({"/media/op/STICK", "STICK", "vfat"}), "/media/op/STICK(STICK) - vfat");
}
