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
#include <optional>
#include <utility>
#include <vector>

#include "platform/richtext/picture_budget.h"
#include "platform/richtext/picture_reading.h"

class QTextDocument;
class QTextImageFormat;

namespace richtext {

struct StoredPicture {
    QByteArray bytes;  // as they came: the writers write these
    QSize natural;     // its own size (headers, or its reading); invalid while unknown
    // What pages and the editor draw, scaled to where it stands; empty until read.
    PictureHold hold;
    std::optional<PictureRefusal> refusal;  // why it cannot be read; none while it may be
    QByteArray png;    // for a kind RTF has no blip for: PNG made from it at its own size, once
    bool reduced = false;              // held smaller than it is shown, for the budget
    std::vector<PicturePlace> places;  // where it stands, in the order it came
    const QImage& held() const { return hold.image(); }
};

class PictureStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::map<QString, StoredPicture> pictures;
    // Pictures left out while the document was read: their place and why.
    std::vector<std::pair<PicturePlace, PictureRefusal>> dropped;
    int intake = 0;   // read-ins so far
    int counted = 0;  // pictures of the last one so far
    // The room the pictures had when some were made smaller (bytes).
    qint64 reducedRoom = 0;
    PicturePlace nextPlace() { return {intake, ++counted}; }
};

// The key of a picture held at a size, in the budget.
QString pictureReadKey(const QString& name, QSize held);

// The pictures of the last read-in take their places from the text between
// `from` and `to` (a file whose pictures come apart from their places);
// `left` names those left out, and why.
void placePictures(QTextDocument* doc, int from, int to, const std::map<QString, PictureRefusal>& left);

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
