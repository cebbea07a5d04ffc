#pragma once
// What the picture decoders of our own share: the failure text they hand back
// and the ARGB picture they decode into (null with the text "not enough
// memory ..." when it cannot be made).
#include <QImage>
#include <QString>

namespace picture_decoding {

inline bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

inline QImage new_argb_picture(quint32 width, quint32 height, QString* error) {
    QImage img(int(width), int(height), QImage::Format_ARGB32);
    if (img.isNull())
        fail(error, QStringLiteral("not enough memory for a picture of %1 x %2 pixels")
                        .arg(QString::number(width), QString::number(height)));
    return img;
}

}  // namespace picture_decoding
