#pragma once
// What the archive writer and reader share: failure texts.
#include <QByteArray>
#include <QString>

#include <zip.h>

namespace plat {

inline void fail(QString* error, const QString& text) {
    if (error) *error = text;
}

inline QString archiveError(zip_t* za) { return QString::fromLocal8Bit(zip_strerror(za)); }

// An entry name as it may be shown: its bytes are of no known code page.
inline QString nameText(const QByteArray& raw) { return QString::fromLatin1(raw.toPercentEncoding("/\\._-")); }

}  // namespace plat
