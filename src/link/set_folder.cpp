#include "link/set_folder.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/file_names.h"

namespace usbset {

namespace {

QByteArray bytes_of(const QString& name) { return plat::file_name_bytes(name); }

bool on_device(int fd, quint64 device) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && quint64(st.st_dev) == device;
}

}  // namespace

set_folder::~set_folder() {
    if (folder_ >= 0) ::close(folder_);
    if (root_ >= 0) ::close(root_);
}

int set_folder::open(const update_plan& plan) {
    root_ = ::open(bytes_of(plan.drive.root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root_ < 0 || !on_device(root_, plan.drive.device)) return ENODEV;
    const QByteArray led = bytes_of(QFileInfo(QDir::cleanPath(plan.folder)).fileName());
    if (::mkdirat(root_, led.constData(), 0777) != 0 && errno != EEXIST) return errno;
    folder_ = ::openat(root_, led.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder_ < 0) return errno == ELOOP ? ENOTDIR : errno;
    // Another file system mounted there is no part of the drive.
    return on_device(folder_, plan.drive.device) ? 0 : EXDEV;
}

bool set_folder::remove(const QString& name) const {
    return ::unlinkat(folder_, bytes_of(name).constData(), 0) == 0 || errno == ENOENT;
}

bool set_folder::write(const set_file& file, const QString& path, QString* error) const {
    return plat::write_file_atomically_in(folder_, bytes_of(file.name), file.bytes, path, error);
}

bool set_folder::holds(const set_file& file) const {
    // Looked at before it is opened: a device put in its place is never opened.
    const QByteArray name = bytes_of(file.name);
    struct stat before;
    if (::fstatat(folder_, name.constData(), &before, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(before.st_mode))
        return false;
    const int fd = ::openat(folder_, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    // A byte more than expected shows a longer file.
    QByteArray back(file.bytes.size() + 1, Qt::Uninitialized);
    qsizetype have = 0;
    ssize_t n = 0;
    while (have < back.size()) {
        n = ::read(fd, back.data() + have, size_t(back.size() - have));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += n;
    }
    ::close(fd);
    return n >= 0 && have == file.bytes.size() &&
           std::memcmp(back.constData(), file.bytes.constData(), size_t(have)) == 0;
}

// Each file and the folder were synced as written; the rest of the drive's
// file system too.
bool set_folder::sync() const { return ::syncfs(folder_) == 0; }

}  // namespace usbset
