#include "platform/richtext/text_document.h"

#include "platform/richtext/document.h"

#include <QImage>
#include <QUrl>

namespace richtext {

TextDocument::TextDocument(QObject* parent) : QTextDocument(parent) {
    // Ahead of any application-wide provider, which would load on its own.
    setResourceProvider([](const QUrl&) { return QVariant(); });
}

QVariant TextDocument::loadResource(int type, const QUrl& name) {
    if (type != QTextDocument::ImageResource) return {};
    // A picture of ours whose decoded form was dropped: decoded again from
    // its bytes, through the checks.
    const QByteArray bytes = pictureData(this, name.toString());
    if (bytes.isEmpty()) return {};
    const QImage img = decodePicture(bytes);
    if (img.isNull()) return {};
    addResource(type, name, img);
    return img;
}

}  // namespace richtext
