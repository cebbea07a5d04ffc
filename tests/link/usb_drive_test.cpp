// The update set goes to the drive that is there: a drive gone, read-only
// or replaced before the save gets nothing and its bare mount-point folder
// nothing either; one removed while the set is written is no success; and
// the same on a real file system unmounted as a drive pulled out.
#include <QDirIterator>

#include "platform/atomic_file.h"
#include "usb_set_fixture.h"

using testsupport::readFile;
using usbtest::UsbSet;

namespace {

QStringList entries(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
    return out;
}

QString gone_text(const QString& root) {
    return QStringLiteral(u"USB设备 %1 已不在(已拔出或未挂载),未写入任何文件!").arg(root);
}

QString left_text(const QString& root) {
    return QStringLiteral(u"USB设备 %1 在写入过程中被移除,其上的文件可能不完整!").arg(root);
}

// The drive a save step pulls out.
testsupport::SmallDisk* pulled_at_first_rename = nullptr;

void pull_out(plat::SaveStep step) {
    if (step != plat::SaveStep::Renamed || !pulled_at_first_rename) return;
    pulled_at_first_rename->unmount();
    pulled_at_first_rename = nullptr;
}

}  // namespace

TEST_F(UsbSet, ADriveNoLongerThereBeforeTheSaveGetsNothing) {
    request.parameters = true;
    const struct row {
        const char* what;
        usbset::drive_state state;
        quint64 device_shift;  // the root now on another device than listed
        QString message;
    } rows[] = {
        {"gone", usbset::drive_state::gone, 0, gone_text(drive.path())},
        {"read-only", usbset::drive_state::read_only, 0,
         QStringLiteral(u"USB设备 %1 无法写入(只读),未写入任何文件!").arg(drive.path())},
        // Unmounted between the look and the opening of its root.
        {"another device at the root", usbset::drive_state::mounted, 1, gone_text(drive.path())},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        notifier.boxes.clear();
        request.drive = drive_at(drive.path());
        request.drive.device += r.device_shift;
        mounted = [&r](const usbset::removable_drive&) { return r.state; };
        EXPECT_FALSE(save());
        EXPECT_EQ(notifier.boxes, QStringList{r.message});
        EXPECT_TRUE(entries(drive.path()).isEmpty());
    }
}

// Looked at before the write and again before success is told.
TEST_F(UsbSet, ADriveRemovedWhileTheSetIsWrittenIsNoSuccess) {
    request.parameters = true;
    QList<usbset::drive_state> answers = {usbset::drive_state::mounted, usbset::drive_state::gone};
    mounted = [&](const usbset::removable_drive&) { return answers.takeFirst(); };
    EXPECT_FALSE(save());
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_EQ(notifier.boxes, QStringList{left_text(drive.path())});
}

// A real file system, the system's own look at it: written while mounted,
// never through its bare folder once unmounted, also when it goes in the
// middle of the set (the rest still goes to it, through the folder held open).
TEST_F(UsbSet, ARealDriveUnmountedIsNeverWrittenThrough) {
    mounted = usbset::system_mount_check;
    request.parameters = true;
    request.programs = true;
    request.ticked_rows = {0, 1};
    {
        testsupport::SmallDisk disk(256 * 1024);
        SKIP_WITHOUT_SMALL_DISK(disk);
        const QString root = QDir::cleanPath(disk.path());
        request.drive = drive_at(root);
        ASSERT_TRUE(save()) << notifier.boxes.join('\n').toStdString();
        EXPECT_EQ(readFile(root + "/led/update.txt"), "ver=1.0\r\nparameter=para.cfg\r\nprogram=0,1,2,\r\nend\r\n");

        ASSERT_TRUE(disk.unmount());
        EXPECT_EQ(usbset::system_mount_check(request.drive), usbset::drive_state::gone);
        EXPECT_FALSE(save());
        EXPECT_EQ(notifier.boxes, QStringList{gone_text(root)});
        EXPECT_TRUE(entries(root).isEmpty());
    }
    {
        testsupport::SmallDisk disk(256 * 1024);
        ASSERT_TRUE(disk.mounted());
        const QString root = QDir::cleanPath(disk.path());
        request.drive = drive_at(root);
        notifier.boxes.clear();
        pulled_at_first_rename = &disk;
        plat::set_save_step_watcher(pull_out);
        EXPECT_FALSE(save());
        plat::set_save_step_watcher(nullptr);
        EXPECT_EQ(pulled_at_first_rename, nullptr);
        EXPECT_EQ(notifier.boxes, QStringList{left_text(root)});
        EXPECT_TRUE(entries(root).isEmpty());
    }
    {
        testsupport::SmallDisk disk(256 * 1024);
        ASSERT_TRUE(disk.make_read_only());
        request.drive = drive_at(QDir::cleanPath(disk.path()));
        EXPECT_EQ(usbset::system_mount_check(request.drive), usbset::drive_state::read_only);
    }
    // A folder that is no mount point, and the root of the whole system.
    EXPECT_EQ(usbset::system_mount_check(drive_at(drive.path())), usbset::drive_state::gone);
    EXPECT_EQ(usbset::system_mount_check(drive_at("/")), usbset::drive_state::gone);
}
