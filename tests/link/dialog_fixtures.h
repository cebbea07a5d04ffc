#pragma once
// The controller program dialog and the USB update dialog set up as the
// operator finds them: a file chooser that answers what the test says, the
// link to the fake controller, a program folder with four bundles and a
// folder standing in for a drive (mounted while `plugged`).
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTextEdit>

#include "controls.h"
#include "firmware_fixture.h"
#include "link/dialogs/Firmware.h"
#include "link/dialogs/usb_save.h"
#include "platform/apppaths.h"

namespace dialogtest {

inline QStringList lines_of(QWidget* form, const char* box) {
    return testsupport::control<QTextEdit>(form, box)->toPlainText().split('\n', Qt::SkipEmptyParts);
}

class FirmwareDialog : public firmwaretest::FirmwareTest {
protected:
    void SetUp() override {
        FirmwareTest::SetUp();
        form.set_link(link.get());
        form.set_card(&card);
        form.options = options;
        form.read_timing = {5, 10, 10, 20, 2, 20};
        form.choose_file = [this](const QString& filter) {
            filters << filter;
            return next_choice;
        };
        form.set_expected_type(0x21);
    }
    TForm15 form;
    QString next_choice;
    QStringList filters;
};

class UsbDialog : public linktest::LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        ASSERT_TRUE(program.isValid() && drive.isValid());
        plat::setProgramFolder(program.path() + '/');
        for (int k = 1; k <= 4; ++k)
            ASSERT_TRUE(testsupport::writeFile(program.filePath(QString("tmp/prg%1/prg%1.prz").arg(k)),
                                               QByteArray(10 * k, 'p')));
        form.card = [this] { return &card; };
        form.drives = [this] { return found; };
        // Pulled out: the system's own look then finds the bare folder.
        form.mounted = [this](const usbset::removable_drive& d) {
            return plugged ? usbset::drive_state::mounted : usbset::system_mount_check(d);
        };
        form.choose_file = [this](const QString&) { return next_choice; };
        for (int k = 1; k <= 4; ++k) form.add_row(QString("Program-%1").arg(k), 10 * k);
        card.Screen_Control = "KT-R5";
        card.Screen_Width = 192;
        card.Screen_Height = 64;
        card.Screen_Color = 1;
        card.Screen_Oe = 1;
        card.Screen_Da = 0;
        card.Screen_Type = "P10";
    }
    void TearDown() override {
        plat::setProgramFolder(QString());
        LinkTest::TearDown();
    }
    static usbset::removable_drive stick(const QString& root) {
        return {root, "STICK", "vfat", usbset::device_of(root)};
    }
    TForm13 form;
    QTemporaryDir program, drive;
    QList<usbset::removable_drive> found;
    bool plugged = true;
    QString next_choice;
};

}  // namespace dialogtest
