#pragma once
// What the archive writer and reader share: failure texts.
#include <QByteArray>
#include <QString>

#include <zip.h>

#include "platform/file_failure.h"

namespace plat {

inline void fail(QString* error, const QString& text) {
    if (error) *error = text;
}

// libzip words its reasons in English only: the system's reason where it
// has one, else that the archive failed.
inline QString zipErrorReason(zip_error_t* e) {
    const int code = zip_error_system_type(e) == ZIP_ET_SYS ? zip_error_code_system(e) : 0;
    return system_reason(code > 0 ? code : kArchiveFailed);
}
inline QString archiveError(zip_t* za) { return zipErrorReason(zip_get_error(za)); }

// An entry name as it may be shown: its bytes are of no known code page.
inline QString nameText(const QByteArray& raw) { return QString::fromLatin1(raw.toPercentEncoding("/\\._-")); }

}  // namespace plat
