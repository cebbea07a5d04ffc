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
    // A picture of ours as held; nothing is decoded here (the document's
    // pictures are read by the picture reader, off the window's thread).
    const QImage img = pictureImage(this, name.toString());
    if (img.isNull()) return {};
    return img;
}

}  // namespace richtext
