#include "platform/richtext/pictures.h"

#include "platform/file_names.h"
#include "platform/richtext/document.h"

#include <QImage>
#include <QSet>
#include <QTextDocument>
#include <QUrl>

namespace richtext {

bool readPictureFile(const QString& path, QByteArray* bytes, QString* error) {
    return plat::read_whole_file(path, bytes, error, kMaxPictureFileBytes);
}

QByteArray referencedPictureBytes(const QString& reference) {
    if (reference.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        const qsizetype comma = reference.indexOf(QLatin1Char(','));
        if (comma < 0) return {};
        const QString header = reference.mid(5, comma - 5);
        const QByteArray payload = QByteArray::fromPercentEncoding(reference.mid(comma + 1).toLatin1());
        return header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive) ? QByteArray::fromBase64(payload)
                                                                               : payload;
    }
    const QUrl url(reference);
    QByteArray bytes;
    if (url.isLocalFile() && readPictureFile(url.toLocalFile(), &bytes)) return bytes;
    return {};
}

void copyPictures(const QTextDocument& from, QTextDocument& to) {
    QSet<QString> done;
    for (const QTextFormat& f : from.allFormats()) {
        if (!f.isImageFormat()) continue;
        const QString name = f.toImageFormat().name();
        if (done.contains(name)) continue;
        done.insert(name);
        const QByteArray bytes = pictureData(&from, name);
        if (!bytes.isEmpty() && pictureData(&to, name).isEmpty()) copyPicture(from, name, &to);
    }
}

}  // namespace richtext
