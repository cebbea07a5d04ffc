#pragma once
// The folder "led" of an update set, held open on the drive that was
// checked: its root is opened once and must be the device listed, the
// folder is made and opened inside it (a link there is refused), and every
// file is written, removed and read back through that descriptor. A drive
// unmounted meanwhile takes the writes or fails them; they never land in the
// bare mount-point folder that its path then names.
#include <QString>

#include "link/usb_update.h"

namespace usbset {

class set_folder {
public:
    set_folder() = default;
    ~set_folder();
    set_folder(const set_folder&) = delete;
    set_folder& operator=(const set_folder&) = delete;

    // 0; ENODEV when the root is no longer the device listed; else the
    // errno of the folder that cannot be made or opened.
    int open(const update_plan& plan);
    // Removes the file; true when none stands there now (errno when false).
    bool remove(const QString& name) const;
    // Writes the file atomically; *error "<path>: <reason>", `path` as shown.
    bool write(const set_file& file, const QString& path, QString* error) const;
    // Whether the file holds the bytes, read back.
    bool holds(const set_file& file) const;
    // The folder and its file system synced to the drive (errno when false).
    bool sync() const;

private:
    int root_ = -1;
    int folder_ = -1;
};

}  // namespace usbset
