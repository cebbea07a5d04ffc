#pragma once
// The update set a controller takes from a removable disk: the folder "led"
// at the drive's root with "update.txt" (lines ending in CR LF) and the files
// it names: "para.cfg", "scan.cfg", the bundles "prg<k>.prz" and
// "firmware.app".
//
// Every check runs before anything is written: a drive chosen, the timed
// switching slots that go into the file, the scan file (found by a plain
// module-type name only, whole and with its check byte right), every ticked
// bundle (present, at most 131072 bytes), the controller program (the bytes
// checked when it was chosen, which the file must still hold). The sources
// are read once. Then the drive must still be there (removable_drives.h): a
// drive gone or read-only is told and nothing is written, never into the
// bare mount-point folder. The set is measured against the drive's free
// space: every file in whole blocks of the drive's file system, in the
// order they are written, each new file standing beside the one it replaces
// until its rename, with what the files it replaces give back, plus two
// blocks for the folder's entries (three when the folder is new). A set that
// does not fit is refused with both sizes before the drive is touched, and
// the old set stays whole. Only then is the drive's root opened (it must be
// the device listed), and everything goes through that folder, whatever is
// mounted at its path meanwhile: a stale "update.txt" removed, the other
// files written (each atomically), "update.txt" last, every file read back
// and compared, the file system synced, and the drive looked at again before
// success is told (one removed meanwhile is told as such). On any failure
// the message says which file, nothing after it is written, and no
// "update.txt" is left naming a set that is not whole.
//
// "para.cfg" is 512 bytes: "gui_sfpl", check byte at 9 (the XOR of the
// other 511), 'A' at 13, the controller record's screen name at 32 in the
// system code page (at most 79 bytes, cut between characters, then zeros),
// width and height big-endian at 112 and 114, colour mode, OE and data
// polarity at 116..118.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "link/removable_drives.h"

struct control_card_struct;

namespace usbset {

constexpr int parameter_file_size = 512;
constexpr int name_bytes = 79;

// The controller program chosen for a set: the bytes checked then, which
// are the bytes copied while the file still holds them.
struct chosen_program {
    QString path;
    QByteArray bytes;
};
// Reads and checks the controller program at path: a whole program file of
// any controller type, its check byte right, no larger than an update can
// carry (refused by its size before it is read). False after the message,
// which names the file and the reason.
bool choose_program(const QString& path, chosen_program* chosen);

struct update_request {
    removable_drive drive;  // root empty: none chosen
    bool time = false;
    QDateTime clock;
    bool parameters = false;
    bool scan = false;
    bool brightness = false;
    bool timer_switch = false;
    bool programs = false;
    bool clear = true;
    QList<int> ticked_rows;  // counted from 0; row i is program i + 1
    QString work_folder;     // of the bundles, with a trailing '/'; empty: "tmp/" next to the program
    bool firmware = false;
    chosen_program firmware_file;
};

QByteArray parameter_file(const control_card_struct& card);

// The folder of the set on a drive: "<root>/led/".
QString update_folder(const QString& drive_root);

// One file of the set: its name in the folder and its bytes.
struct set_file {
    QString name;
    QByteArray bytes;
};

struct update_plan {
    removable_drive drive;
    QString folder;
    QStringList lines;      // of "update.txt", in order
    QList<set_file> files;  // written in this order, before "update.txt"
};

// Runs every check and reads every source; false after the message.
bool plan_update_set(const update_request& request, const control_card_struct& card, update_plan* plan);

// The free bytes of the file system a path lies on and its block size; free
// is negative when the system cannot tell (the set is then written unmeasured).
struct drive_space {
    qint64 free = -1;
    qint64 block = 0;
};
using space_query = std::function<drive_space(const QString& path)>;
drive_space system_drive_space(const QString& path);

// The bytes a planned set takes from the drive's free space at its fullest
// moment, with the margin, less what the "update.txt" removed first gives back.
qint64 space_needed(const update_plan& plan, qint64 block);

// Writes a planned set onto its drive, reads it back and syncs it; false
// after the message.
bool write_update_set(const update_plan& plan, const space_query& space = system_drive_space,
                      const mount_check& mounted = system_mount_check);
// "update.txt" as written: each line followed by CR LF.
QByteArray update_text(const QStringList& lines);

// The success text: "成功保存", or the language file's [USB]
// "SavedSuccessfully".
QString saved_text();

// The hint of the screen-parameter button: controller type, size, colours,
// polarities and scan type of the record, one per line.
QString parameter_hint(const control_card_struct& card);

}  // namespace usbset
