#pragma once
// Content files made for a test: encoded pictures and documents that hold
// one picture, which lay out exactly as high as the picture.
#include <QBuffer>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/richtext/document.h"
#include "platform/richtext/rvt.h"

namespace rtest {

inline QByteArray encoded(const QImage& img, const char* format = "PNG") {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

inline QImage white(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// A document holding one white picture w x h, which lays out exactly h rows
// high (a 1 x 1 picture stretched to that size when `stretched`).
inline bool savePictureDocument(const QString& path, int w, int h, bool stretched = false) {
    QTextDocument doc;
    richtext::setupDocument(&doc);
    QTextCursor c(&doc);
    const bool ok = stretched ? richtext::insertPicture(c, encoded(white(1, 1)), w, h)
                              : richtext::insertPicture(c, encoded(white(w, h)));
    return ok && richtext::saveRvtFile(&doc, path);
}

}  // namespace rtest
