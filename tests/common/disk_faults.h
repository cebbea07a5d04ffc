#pragma once
// Disks that fail, for tests of what a failed save leaves behind.
//
// SmallDisk: a tmpfs of its own, mounted on a fresh folder and unmounted when
// the object goes (also when the test fails). Mounting needs privileges:
// where it is not allowed, mounted() is false and skip_reason() says why;
// use SKIP_WITHOUT_SMALL_DISK.
//
// FileSizeLimit: every write of this process beyond `bytes` into any file
// fails (EFBIG, "File too large") while the object lives. Needs no
// privileges, so these tests run everywhere.
#include <QString>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace testsupport {

class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes = 64 * 1024);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    QString skip_reason() const { return skip_reason_; }
    QString path() const { return folder_.path() + QLatin1Char('/'); }  // with a trailing '/'
    // Fills what is left with the file "filler" until not one byte more fits.
    bool fill();
    // Mounts it again read-only: every write and every new file or folder
    // fails with "Read-only file system", whoever the test runs as.
    bool make_read_only();
    // Unmounts it lazily, as a drive pulled out: what still holds it open
    // keeps it, and its path names the bare folder again.
    bool unmount();

private:
    QTemporaryDir folder_;
    bool mounted_ = false;
    QString skip_reason_;
};

class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*saved_handler_)(int) = nullptr;
};

}  // namespace testsupport

#define SKIP_WITHOUT_SMALL_DISK(disk)                                                                                  \
    if (!(disk).mounted()) GTEST_SKIP() << (disk).skip_reason().toStdString()
