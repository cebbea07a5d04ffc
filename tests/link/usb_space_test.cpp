// The USB update set measured against the drive's free space before the
// drive is touched: the sizes in blocks as the files are written, a refusal
// that names both sizes in the window's language and leaves the old set
// whole, and the same on a small real file system.
#include <QDirIterator>
#include <QMap>

#include "usb_set_fixture.h"
#include "workspace_doubles.h"

#include <cerrno>

using firmwaretest::program_file;
using testsupport::readFile;
using testsupport::writeFile;
using usbtest::UsbSet;

namespace {

// Every file under a folder with its bytes, hidden ones included.
QMap<QString, QByteArray> files_in(const QString& folder) {
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return out;
}

QString no_space(int needed_kb, int free_kb, const QString& folder) {
    return QStringLiteral("USB设备空间不足: 需要 %1 KB, 可用 %2 KB。%3 中原有的文件保持不变。")
        .arg(needed_kb)
        .arg(free_kb)
        .arg(folder);
}

class UsbSpace : public UsbSet {
protected:
    void SetUp() override {
        UsbSet::SetUp();
        ASSERT_TRUE(writeFile(program.filePath("new.app"), program_file(5, 5000 - 2048)));
    }
    // Parameters, the bundles of the rows and the 5000-byte program file.
    void ask_for(const QList<int>& rows) {
        request.parameters = true;
        request.programs = true;
        request.ticked_rows = rows;
        request.firmware = true;
        choose_program(program.filePath("new.app"));
    }
    qint64 needed(qint64 block) {
        usbset::update_plan plan;
        EXPECT_TRUE(usbset::plan_update_set(request, card, &plan));
        return usbset::space_needed(plan, block);
    }
};

}  // namespace

// Worked by hand: each file in whole blocks, the new one beside the one it
// replaces until its rename, the old line file gone first, and two blocks
// for the folder's entries (three for a new folder).
TEST_F(UsbSpace, TheSetIsMeasuredInBlocksAsItIsWritten) {
    const struct row {
        const char* what;
        QMap<QString, QByteArray> old_set;
        bool full_request;
        qint64 block;
        qint64 needed;
    } rows[] = {
        // para.cfg and update.txt, a block each, and the folder's three.
        {"a new folder", {}, false, 512, 5 * 512},
        // The program file of 10 blocks stands twice until its rename.
        {"a program file replaced by one as large",
         {{"update.txt", QByteArray(50, 'u')},
          {"para.cfg", QByteArray(512, 'a')},
          {"firmware.app", QByteArray(5000, 'f')}},
         true,
         512,
         (10 + 2) * 512},
        {"the same in blocks of 4096",
         {{"update.txt", QByteArray(50, 'u')},
          {"para.cfg", QByteArray(512, 'a')},
          {"firmware.app", QByteArray(5000, 'f')}},
         true,
         4096,
         (2 + 2) * 4096},
        // Its three blocks are back before para.cfg and update.txt take two.
        {"an old line file larger than the new set", {{"update.txt", QByteArray(1500, 'u')}}, false, 512, 2 * 512},
    };
    for (const row& r : rows) {
        QDir(drive.filePath("led")).removeRecursively();
        for (auto it = r.old_set.begin(); it != r.old_set.end(); ++it)
            ASSERT_TRUE(writeFile(on_drive(it.key()), it.value()));
        request = usbset::update_request();
        request.drive = drive_at(drive.path());
        request.parameters = true;
        if (r.full_request) ask_for({0});
        EXPECT_EQ(needed(r.block), r.needed) << r.what;
    }
}

// The old set: parameters, the first bundle and the program file. The new
// one adds three bundles: 1 + 1 + 1 + 1 + 1 + 10 + 1 blocks of 512 bytes,
// at their fullest 12 with the program file twice, and 2 for the folder.
TEST_F(UsbSpace, ASetThatDoesNotFitIsRefusedWholeInTheWindowsLanguage) {
    ask_for({0});
    ASSERT_TRUE(save());
    const QMap<QString, QByteArray> old_set = files_in(drive.filePath("led"));
    ASSERT_EQ(old_set.size(), 4);
    const QString folder = drive.path() + "/led/";
    const QString english =
        QStringLiteral("Not enough space on the USB device: 7 KB needed, 6 KB free. The files in %1 are unchanged.")
            .arg(folder);
    const struct row {
        const char* language;  // a file of data/lang, or none
        QString message;
    } rows[] = {
        {nullptr, no_space(7, 6, folder)},
        {"Chinese.ini", no_space(7, 6, folder)},
        {"English.ini", english},
    };
    ask_for({0, 1, 2, 3});
    // The refusal is a failure to write: logged as well as shown.
    RecordingLog log;
    services().log = &log;
    for (const row& r : rows) {
        log.lines.clear();
        std::unique_ptr<IniLanguageFile> language;
        if (r.language)
            language = std::make_unique<IniLanguageFile>(LED_SOURCE_DIR "/data/lang/" + QString(r.language));
        services().language_ini = language.get();
        notifier.boxes.clear();
        QStringList asked;
        space = [&](const QString& path) {
            asked << path;
            return usbset::drive_space{7 * 1024 - 1, 512};
        };
        EXPECT_FALSE(save()) << r.language;
        EXPECT_EQ(notifier.boxes, QStringList{r.message}) << r.language;
        EXPECT_EQ(log.texts(LOG_RED), notifier.boxes) << r.language;
        EXPECT_EQ(asked, QStringList{folder}) << r.language;
        EXPECT_EQ(files_in(drive.filePath("led")), old_set) << r.language;
        services().language_ini = nullptr;
    }

    space = [](const QString&) { return usbset::drive_space{7 * 1024, 512}; };
    notifier.boxes.clear();
    ASSERT_TRUE(save());
    EXPECT_TRUE(notifier.boxes.isEmpty());
    EXPECT_EQ(readFile(on_drive("update.txt")),
              "ver=1.0\r\nparameter=para.cfg\r\nprogram=0,1,2,3,4,\r\nfirmware=firmware.app\r\nend\r\n");
    EXPECT_EQ(readFile(on_drive("prg4.prz")), bundles[3]);
}

// The fault as found: a set as large as the old one on a nearly full drive
// fits by the sum of its files but not while each new file stands beside
// the one it replaces.
TEST_F(UsbSpace, ANearlyFullDriveKeepsItsOldSet) {
    testsupport::SmallDisk disk(512 * 1024);
    SKIP_WITHOUT_SMALL_DISK(disk);
    request.drive = drive_at(QDir::cleanPath(disk.path()));
    mounted = usbset::system_mount_check;
    const QString folder = disk.path() + "led/";
    ASSERT_TRUE(writeFile(program.filePath("big.app"), program_file(5, 64 * 1024 - 2048, 1)));
    ASSERT_TRUE(writeFile(program.filePath("big2.app"), program_file(5, 64 * 1024 - 2048, 2)));
    ASSERT_TRUE(writeFile(program.filePath("small.app"), program_file(5, 16 * 1024 - 2048, 3)));
    request.parameters = true;
    request.firmware = true;
    choose_program(program.filePath("big.app"));
    ASSERT_TRUE(save());
    // 40 KB left free: a spare file made before the disk is filled goes after.
    ASSERT_TRUE(writeFile(disk.path() + "spare", QByteArray(40 * 1024, 's')));
    ASSERT_TRUE(disk.fill());
    ASSERT_TRUE(QFile::remove(disk.path() + "spare"));
    const QMap<QString, QByteArray> old_set = files_in(folder);

    // In pages of 4096 bytes: 16 for the program file beside its old copy,
    // less the line file's page given back, and two for the folder.
    choose_program(program.filePath("big2.app"));
    EXPECT_FALSE(save());
    EXPECT_EQ(notifier.boxes, QStringList{no_space(68, 40, folder)});
    EXPECT_EQ(files_in(folder), old_set);

    notifier.boxes.clear();
    choose_program(program.filePath("small.app"));
    ASSERT_TRUE(save()) << notifier.boxes.join('\n').toStdString();
    EXPECT_EQ(readFile(folder + "firmware.app"), readFile(program.filePath("small.app")));
    EXPECT_EQ(readFile(folder + "update.txt"), "ver=1.0\r\nparameter=para.cfg\r\nfirmware=firmware.app\r\nend\r\n");
}

// On a drive filled to the last byte the measure refuses the set. Should
// the drive report more room than it has, the first file that does not fit
// stops the set with its name and reason (a full drive once took every file
// as 0 bytes and then failed the check).
TEST_F(UsbSpace, AFullDriveRefusesTheSetOrStopsAtTheFirstFile) {
    testsupport::SmallDisk disk(64 * 1024);
    SKIP_WITHOUT_SMALL_DISK(disk);
    request.drive = drive_at(QDir::cleanPath(disk.path()));
    mounted = usbset::system_mount_check;
    const QString folder = disk.path() + "led/";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(disk.fill());
    request.parameters = true;
    request.programs = true;
    request.ticked_rows = {0, 1, 2, 3};
    const struct row {
        const char* what;
        usbset::space_query space;
        QString starts;
        QString reason;
    } rows[] = {
        {"measured", usbset::system_drive_space, no_space(32, 0, folder), QString()},
        {"more room reported",
         [](const QString&) {
             return usbset::drive_space{qint64(1) << 30, 4096};
         },
         "生成文件失败!" + folder + "para.cfg", QStringLiteral(u": 磁盘空间不足")},
    };
    for (const row& r : rows) {
        notifier.boxes.clear();
        space = r.space;
        EXPECT_FALSE(save()) << r.what;
        ASSERT_EQ(notifier.boxes.size(), 1) << r.what;
        EXPECT_TRUE(notifier.boxes[0].startsWith(r.starts)) << notifier.boxes[0].toStdString();
        EXPECT_TRUE(notifier.boxes[0].contains(r.reason)) << notifier.boxes[0].toStdString();
        EXPECT_TRUE(files_in(folder).isEmpty()) << r.what;
    }
}
