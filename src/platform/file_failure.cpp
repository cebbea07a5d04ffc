#include "file_failure.h"

#include "file_names.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// What saving, reading and making folders meet in practice; the English
// texts are glibc's.
constexpr SystemReason kReasons[] = {
    {ENOSPC, "NoSpace", "No space left on device", "磁盘空间不足"},
    {EDQUOT, "DiskQuota", "Disk quota exceeded", "超出磁盘配额"},
    {EROFS, "ReadOnly", "Read-only file system", "只读文件系统"},
    {EACCES, "PermissionDenied", "Permission denied", "没有访问权限"},
    {EPERM, "NotPermitted", "Operation not permitted", "不允许的操作"},
    {ENOENT, "NoSuchFile", "No such file or directory", "文件或文件夹不存在"},
    {ENOTDIR, "NotAFolder", "Not a directory", "路径中有一项不是文件夹"},
    {EISDIR, "IsAFolder", "Is a directory", "这是一个文件夹"},
    {EEXIST, "Exists", "File exists", "文件已存在"},
    {EFBIG, "FileTooLarge", "File too large", "文件过大"},
    {ENAMETOOLONG, "NameTooLong", "File name too long", "文件名过长"},
    {ELOOP, "TooManyLinks", "Too many levels of symbolic links", "符号链接层数过多"},
    {EIO, "IoError", "Input/output error", "输入/输出错误"},
    {EMFILE, "TooManyOpenFiles", "Too many open files", "打开的文件过多"},
    {ENFILE, "TooManyOpenFilesInSystem", "Too many open files in system", "系统中打开的文件过多"},
    {ENOMEM, "NoMemory", "Cannot allocate memory", "内存不足"},
    {EBUSY, "Busy", "Device or resource busy", "设备或资源正忙"},
    {ETXTBSY, "FileBusy", "Text file busy", "文件正被使用"},
    {EXDEV, "CrossDevice", "Invalid cross-device link", "不能跨文件系统移动"},
    {ENODEV, "NoDevice", "No such device", "设备不存在"},
    {ENXIO, "NoDeviceOrAddress", "No such device or address", "设备或地址不存在"},
    {kNotRegularFile, "NotARegularFile", "Not a regular file (a pipe, a device or a socket)",
     "不是普通文件(管道、设备或套接字)"},
    {kTooMuchText, "TooMuchText", "More text than a region can send: at most %1 characters",
     "文字超出窗口所能发送的上限: 最多 %1 个字符"},
};

std::atomic<ReasonWording> wording{nullptr};

}  // namespace

const SystemReason* find_system_reason(int code) {
    for (const SystemReason& r : kReasons)
        if (r.code == code) return &r;
    return nullptr;
}

QString english_reason(int code) {
    if (const SystemReason* r = find_system_reason(code)) return QString::fromLatin1(r->english);
    if (code < 0) return QStringLiteral("Error %1").arg(code);
    return QString::fromLocal8Bit(std::strerror(code));
}

void set_reason_wording(ReasonWording w) { wording = w; }

QString system_reason(int code) {
    const ReasonWording w = wording;
    return w ? w(code) : english_reason(code);
}

QString failure_text(const QString& path, const QString& reason) {
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

namespace {

// 0, or the errno of the first folder that could not be made (*failed).
int make_missing_folders(const QString& path, QString* failed) {
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QByteArray name = file_name_bytes(folder);
    struct stat st;
    if (::stat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return 0;
        *failed = folder;
        return ENOTDIR;
    }
    const QString parent = QFileInfo(folder).path();
    if (parent != folder)
        if (const int err = make_missing_folders(parent, failed)) return err;
    if (::mkdir(name.constData(), 0777) == 0) return 0;
    const int err = errno;
    // Made meanwhile by someone else is as good.
    if (err == EEXIST && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
    *failed = folder;
    return err;
}

}  // namespace

bool make_folders(const QString& path, QString* error) {
    QString failed;
    const int err = make_missing_folders(path, &failed);
    if (err && error) *error = failure_text(failed, err);
    return err == 0;
}

bool make_folder_for(const QString& file, QString* error) {
    QString failed;
    const int err = make_missing_folders(QFileInfo(file).absolutePath(), &failed);
    if (err && error) *error = failure_text(file, err);
    return err == 0;
}

QString read_failure(const QString& path) {
    QString why;
    const int fd = open_regular_file(path, &why);
    if (fd >= 0) ::close(fd);
    return why;
}

}  // namespace plat
