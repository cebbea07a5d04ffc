#pragma once
// Internal to this layer: where a document keeps its pictures, one entry a
// name (the hash of the bytes), in a child object of the document, so that
// nothing that looks a picture up (layout, drawing) makes Qt fetch or
// decode it.
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextObjectInterface>
#include <map>
#include <utility>
#include <vector>

class QTextDocument;
class QTextImageFormat;

namespace richtext {

struct StoredPicture {
    QByteArray bytes;  // as they came: the writers write these
    QSize natural;     // its own size (headers, or its reading); invalid while unknown
    QImage held;       // what pages and the editor draw, scaled to where it stands; null until read
    QString refusal;   // why it cannot be read, for the operator; empty while it may be
    QByteArray png;    // for a kind RTF has no blip for: PNG made from it at its own size, once
    bool reduced = false;  // held smaller than it is shown, for the document's budget
    int order = 0;     // from 1, in the order the pictures came
};

class PictureStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::map<QString, StoredPicture> pictures;
    // Pictures left out while the document was read: their place among the
    // pictures and why.
    std::vector<std::pair<int, QString>> dropped;
    int added = 0;
};

// The document's store; null when it has none and `make` is false.
PictureStore* pictureStore(const QTextDocument* doc, bool make = false);
const StoredPicture* storedPicture(const QTextDocument* doc, const QString& name);

// The size a picture is laid out at: the format's, else worked out from the
// picture's own size as Qt's picture handler does (before its resolution
// scale).
QSize shownPictureSize(const QTextImageFormat& format, QSize natural);

// The picture as PNG at its own size (for the RTF writer, made once); empty
// when it cannot be read.
QByteArray pictureAsPng(const QTextDocument* doc, const QString& name);

// Draws the pictures of this layer's documents from their store: the size
// laid out is the format's, else the picture's own (the held picture may be
// smaller, or not there yet), and the held picture is drawn straight from
// its image into that place, never through a copy.
class PictureObjectHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;
};

}  // namespace richtext
