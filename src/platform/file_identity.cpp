/*
 * Turns a path, or a stat already taken, into one text of device, inode, size and modification and
 * change times, empty for anything but a regular file.
 */
#include "platform/file_identity.h"

#include "platform/file_names.h"

#include <cstdio>
#include <sys/stat.h>

namespace plat {

QString fileIdentity(const QString& path) {
    struct stat st;
    if (path.isEmpty() || ::stat(file_name_bytes(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return QString();
    return fileIdentity(st);
}

QString fileIdentity(const struct stat& st) {
    char text[192];
    // Seven numbers of at most 20 characters each, plus six separators, fit the 192 bytes, so n is
    // the whole text.
    const int n =
        std::snprintf(text, sizeof text, "%llu:%llu:%lld:%lld.%lld:%lld.%lld", qulonglong(st.st_dev),
                      qulonglong(st.st_ino), qlonglong(st.st_size), qlonglong(st.st_mtim.tv_sec),
                      qlonglong(st.st_mtim.tv_nsec), qlonglong(st.st_ctim.tv_sec), qlonglong(st.st_ctim.tv_nsec));
    return QString::fromLatin1(text, n);
}

}  // namespace plat
