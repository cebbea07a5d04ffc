#include "platform/file_identity.h"

#include "platform/file_names.h"

#include <sys/stat.h>

namespace plat {

QString fileIdentity(const QString& path) {
    struct stat st;
    if (path.isEmpty() || ::stat(file_name_bytes(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return QString();
    return QStringLiteral("%1:%2:%3:%4.%5:%6.%7")
        .arg(qulonglong(st.st_dev))
        .arg(qulonglong(st.st_ino))
        .arg(qlonglong(st.st_size))
        .arg(qlonglong(st.st_mtim.tv_sec))
        .arg(qlonglong(st.st_mtim.tv_nsec))
        .arg(qlonglong(st.st_ctim.tv_sec))
        .arg(qlonglong(st.st_ctim.tv_nsec));
}

}  // namespace plat
