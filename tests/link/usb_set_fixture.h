/*
 * Sets up each USB update test: it resets the services and installs a recording notifier, writes
 * four bundles as tmp/prgN/prgN.prz in a temporary program folder and points the platform's
 * program folder there, and aims the request at a second temporary folder. save() plans a set from
 * the request and the card and writes it with the fields space and mounted, which tests replace to
 * fake free space or a drive's state. The default mounted reads plugged on every call, so a test
 * clears plugged to have the drive gone. TearDown undoes the program folder and the services.
 */
#pragma once
// A folder standing in for a removable drive (mounted while `plugged`), a
// program folder with four bundles (100, 200, 300 and 400 bytes), and a
// screen record of 192 x 64.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "disk_faults.h"
#include "firmware_fixture.h"
#include "link/usb_update.h"
#include "model/Struct.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "test_support.h"

namespace usbtest {

class UsbSet : public ::testing::Test {
protected:
    void SetUp() override {
        reset_services();
        services().notifier = &notifier;
        ASSERT_TRUE(program.isValid() && drive.isValid());
        plat::setProgramFolder(program.path() + '/');
        for (int k = 1; k <= 4; ++k) {
            // Bundle k holds 100 * k copies of the digit k, so bundles[0] is 100 bytes of '1' and
            // is what prg1.prz must hold on the drive.
            bundles << QByteArray(100 * k, char('0' + k));
            ASSERT_TRUE(
                testsupport::writeFile(program.filePath(QString("tmp/prg%1/prg%1.prz").arg(k)), bundles.last()));
        }
        request.drive = drive_at(drive.path());
        request.programs = false;
        card.Screen_Name() = QStringLiteral("LED屏");
        card.Screen_Width = 192;
        card.Screen_Height = 64;
        card.Screen_Color = 2;
        card.Screen_Oe = 2;
        card.Screen_Da = 2;
        card.Screen_Type = QStringLiteral("P10");
    }
    void TearDown() override {
        plat::setProgramFolder(QString());
        reset_services();
    }
    bool save() {
        usbset::update_plan plan;
        // The && means write_update_set runs only when planning succeeds, so a refusal in planning
        // leaves the drive untouched.
        return usbset::plan_update_set(request, card, &plan) && usbset::write_update_set(plan, space, mounted);
    }
    static usbset::removable_drive drive_at(const QString& root) {
        return {root, QStringLiteral("STICK"), QStringLiteral("vfat"), usbset::device_of(root)};
    }
    // The controller program chosen for the set.
    void choose_program(const QString& path) { ASSERT_TRUE(usbset::choose_program(path, &request.firmware_file)); }
    QString on_drive(const QString& name) const { return drive.filePath("led/" + name); }
    QStringList written() const {
        // QDir sorts by name by default, which the tests' comparisons against ordered lists rely
        // on.
        return QDir(drive.filePath("led")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    void install_scan(const QByteArray& tail = {}) {
        // 1536 zero bytes with "P10" at offset 32 and one byte set at 700, wrapped by xor_checked;
        // tail is added after the wrapping so a test can check that the whole file is copied.
        QByteArray scan(1536, '\0');
        scan.replace(32, 3, "P10");
        scan[700] = 0x5A;
        ASSERT_TRUE(testsupport::writeFile(program.filePath("zx/P10.zx"), firmwaretest::xor_checked(scan) + tail));
    }

    linktest::RecordingNotifier notifier;
    QTemporaryDir program, drive;
    QList<QByteArray> bundles;
    usbset::update_request request;
    control_card_struct card;
    usbset::space_query space = usbset::system_drive_space;
    bool plugged = true;
    usbset::mount_check mounted = [this](const usbset::removable_drive&) {
        return plugged ? usbset::drive_state::mounted : usbset::drive_state::gone;
    };
};

}  // namespace usbtest
