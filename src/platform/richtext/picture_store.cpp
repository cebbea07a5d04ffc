#include "platform/richtext/picture_store.h"

#include "platform/file_failure.h"
#include "platform/image_size.h"
#include "platform/picture/picture_pages.h"
#include "platform/picture/picture_reader.h"
#include "platform/richtext/document.h"
#include "platform/richtext/pictures.h"
#include "platform/richtext/picture_reading.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

namespace richtext {

PictureStore* pictureStore(const QTextDocument* doc, bool make) {
    if (!doc) return nullptr;
    auto* store = doc->findChild<PictureStore*>(QString(), Qt::FindDirectChildrenOnly);
    if (!store && make) store = new PictureStore(const_cast<QTextDocument*>(doc));
    return store;
}

const StoredPicture* storedPicture(const QTextDocument* doc, const QString& name) {
    const PictureStore* store = pictureStore(doc);
    if (!store) return nullptr;
    const auto it = store->pictures.find(name);
    return it == store->pictures.end() ? nullptr : &it->second;
}

namespace {

// Qt's own picture handler scales by the layout device's resolution against
// the screen's.
qreal deviceScale(QTextDocument* doc) {
    QPaintDevice* device = doc->documentLayout()->paintDevice();
    if (!device) return 1.0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenDpi = QCoreApplication::testAttribute(Qt::AA_Use96Dpi) ? 96
                          : screen                                           ? qRound(screen->logicalDotsPerInchY())
                                                                             : 100;
    return qreal(device->logicalDpiY()) / qreal(screenDpi);
}

}  // namespace

QSize shownPictureSize(const QTextImageFormat& format, QSize natural) {
    // As Qt's picture handler works it out, from the picture's own size
    // rather than from whatever is held of it.
    const bool hasWidth = format.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = format.hasProperty(QTextFormat::ImageHeight);
    const int width = qRound(format.width()), height = qRound(format.height());
    QSize size(width, height);
    if ((!hasWidth || !hasHeight) && natural.width() > 0 && natural.height() > 0) {
        const double nw = natural.width(), nh = natural.height();
        if (!hasWidth)
            size.setWidth(hasHeight ? std::min(int(qRound(height * (nw / nh))), natural.width()) : natural.width());
        if (!hasHeight)
            size.setHeight(hasWidth ? std::min(int(qRound(width * (nh / nw))), natural.height()) : natural.height());
    }
    return size;
}

QSizeF PictureObjectHandler::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) {
    const QTextImageFormat f = format.toImageFormat();
    const StoredPicture* p = storedPicture(doc, f.name());
    const QSize natural = p ? p->natural : QSize();
    QSizeF size = shownPictureSize(f, natural);
    if (natural.isValid()) size *= deviceScale(doc);
    return size;
}

void PictureObjectHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                                      const QTextFormat& format) {
    const StoredPicture* p = storedPicture(doc, format.toImageFormat().name());
    // Not read yet, or unreadable: its place stays empty.
    if (!p || p->held().isNull()) return;
    painter->drawImage(rect, p->held(), p->held().rect());
}

// ---- adding and looking up -------------------------------------------------

QString pictureName(const QByteArray& encoded) {
    return QStringLiteral("rvpic:") +
           QString::fromLatin1(QCryptographicHash::hash(encoded, QCryptographicHash::Sha1).toHex().left(20));
}

namespace {

// The size the headers announce, and whether they are sound (claim no more
// than their bytes hold).
QSize announcedExtent(const QByteArray& encoded, bool* sound) {
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    const plat::picture_headers headers = plat::checkPictureHeaders(buffer);
    *sound = headers.fault.isEmpty();
    if (headers.extent.width() > 0 && headers.extent.height() > 0) return headers.extent;
    // A TIFF's, an icon's or a PBM family picture's first page, as a
    // document shows it.
    return plat::first_page_size(buffer);
}

}  // namespace

QSize pictureExtent(const QByteArray& encoded) {
    bool sound = false;
    const QSize extent = announcedExtent(encoded, &sound);
    return sound ? extent : QSize();
}

QString PictureRefusal::text() const {
    if (!beyondDocument) return plat::picture_reason(result);
    return plat::picture_text("DocumentPictureTooLarge",
                              "it has %1 x %2 pixels, more than a document's picture may have (%3 pixels a side, "
                              "%4 pixels in all)",
                              "它有 %1 x %2 像素，超过了文档中的图片可有的大小（每边 %3 像素，共 %4 像素）")
        .arg(QString::number(result.natural.width()), QString::number(result.natural.height()),
             QString::number(kMaxPictureSide), QString::number(kMaxPicturePixels));
}

std::optional<PictureRefusal> pictureSizeRefusal(QSize natural) {
    if (!natural.isValid() || plat::pictureSizeWithin(natural, kMaxPictureSide, kMaxPicturePixels)) return {};
    PictureRefusal refusal;
    refusal.result.status = plat::picture_status::too_large;
    refusal.result.natural = natural;
    refusal.beyondDocument = true;
    return refusal;
}

ReadPicture readPicture(const QByteArray& encoded, QSize shown, const std::function<bool()>& goes_on) {
    ReadPicture out;
    bool sound = false;
    const QSize announced = announcedExtent(encoded, &sound);
    // Too large by its headers' own word, whatever its bytes hold (a
    // picture cut short is still that large).
    if (const std::optional<PictureRefusal> refusal = pictureSizeRefusal(announced)) {
        out.natural = announced;
        out.refusal = *refusal;
        return out;
    }
    if (sound) out.natural = announced;
    plat::picture_request request;
    request.bytes = encoded;
    request.maxSide = kMaxPictureSide;
    request.maxPixels = kMaxPicturePixels;
    if (shown.isValid() && shown != out.natural) request.shown = shown;
    out.refusal.result = plat::read_picture(request, &out.image, goes_on);
    if (!out.refusal.result.ok())
        out.image = QImage();
    else if (!out.natural.isValid())
        out.natural = out.image.size();
    return out;
}

QImage decodePicture(const QByteArray& bytes, QString* why) {
    if (bytes.isEmpty()) return {};
    ReadPicture read = readPicture(bytes);
    if (why && read.image.isNull()) *why = read.why();
    return std::move(read.image);
}

QString pictureReadKey(const QString& name, QSize held) {
    return QStringLiteral("%1@%2x%3").arg(name, QString::number(held.width()), QString::number(held.height()));
}

namespace {

// The picture's entry, with one more place.
StoredPicture* addEntry(QTextDocument* doc, const QByteArray& encoded, QString* name) {
    PictureStore* store = pictureStore(doc, true);
    *name = pictureName(encoded);
    auto [it, added] = store->pictures.try_emplace(*name);
    if (added) it->second.bytes = encoded;
    it->second.places.push_back(store->nextPlace());
    return &it->second;
}

void hold(StoredPicture* p, const QString& name, const QImage& held) {
    p->hold = HeldPictures::put(pictureReadKey(name, held.size()), held);
    p->refusal.reset();
}

}  // namespace

QString addPendingPicture(QTextDocument* doc, const QByteArray& encoded, QSize natural) {
    QString name;
    StoredPicture* p = addEntry(doc, encoded, &name);
    if (!p->natural.isValid()) p->natural = natural;
    return name;
}

QString addPicture(QTextDocument* doc, const QByteArray& encoded, const QImage& held, QSize natural) {
    if (held.isNull()) return QString();
    QString name;
    StoredPicture* p = addEntry(doc, encoded, &name);
    if (!p->hold) {
        hold(p, name, held);
        p->natural = natural.isValid() ? natural : held.size();
    }
    return name;
}

QString addPicture(QTextDocument* doc, const QByteArray& encoded, PictureRefusal* refused) {
    if (encoded.isEmpty()) return QString();
    const QString known = pictureName(encoded);
    if (const StoredPicture* p = storedPicture(doc, known); p && p->hold) return known;
    ReadPicture read = readPicture(encoded);
    if (read.image.isNull()) {
        if (refused) *refused = read.refusal;
        return QString();
    }
    const QSize natural = read.natural;
    qint64 room = 0;
    const QImage held = fitPictureToBudget(doc, std::move(read.image), &room);
    QString name;
    StoredPicture* p = addEntry(doc, encoded, &name);
    hold(p, name, held);
    p->natural = natural;
    p->reduced = held.size() != natural;
    if (p->reduced) pictureStore(doc)->reducedRoom = room;
    return name;
}

QString addPicture(QTextDocument* doc, const QByteArray& encoded, QString* why) {
    PictureRefusal refused;
    const QString name = addPicture(doc, encoded, &refused);
    if (name.isEmpty() && why && !encoded.isEmpty()) *why = refused.text();
    return name;
}

QString addDocumentPicture(QTextDocument* doc, const QByteArray& encoded, PictureRefusal* refused) {
    const QSize natural = pictureExtent(encoded);
    PictureRefusal why;
    QString name;
    if (const std::optional<PictureRefusal> tooLarge = pictureSizeRefusal(natural))
        why = *tooLarge;
    else if (natural.isValid())
        name = addPendingPicture(doc, encoded, natural);
    else  // Bytes whose headers tell no size: read now, as the layout needs it (the reader tells what they are).
        name = addPicture(doc, encoded, &why);
    if (name.isEmpty() && refused)
        *refused = why;
    else if (name.isEmpty())
        noteDroppedPicture(doc, why);
    return name;
}

void placePictures(QTextDocument* doc, int from, int to, const std::map<QString, PictureRefusal>& left) {
    PictureStore* store = pictureStore(doc, true);
    const int intake = store->intake;
    for (auto& [name, p] : store->pictures)
        std::erase_if(p.places, [intake](const PicturePlace& place) { return place.intake == intake; });
    std::erase_if(store->dropped, [intake](const auto& d) { return d.first.intake == intake; });
    store->counted = 0;
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.position() < from || f.position() >= to || !f.charFormat().isImageFormat()) continue;
            const QString name = f.charFormat().toImageFormat().name();
            const auto stored = store->pictures.find(name);
            const auto dropped = left.find(name);
            // Alike pictures side by side make one fragment.
            for (int i = 0; i < f.length(); ++i)
                if (stored != store->pictures.end())
                    stored->second.places.push_back(store->nextPlace());
                else if (dropped != left.end())
                    store->dropped.emplace_back(store->nextPlace(), dropped->second);
        }
}

void noteDroppedPicture(QTextDocument* doc, const PictureRefusal& why) {
    PictureStore* store = pictureStore(doc, true);
    store->dropped.emplace_back(store->nextPlace(), why);
}

QByteArray pictureData(const QTextDocument* doc, const QString& name) {
    const StoredPicture* p = storedPicture(doc, name);
    return p ? p->bytes : QByteArray();
}

QImage pictureImage(const QTextDocument* doc, const QString& name) {
    const StoredPicture* p = storedPicture(doc, name);
    return p ? p->held() : QImage();
}

QSize pictureNaturalSize(const QTextDocument* doc, const QString& name) {
    const StoredPicture* p = storedPicture(doc, name);
    return p ? p->natural : QSize();
}

QByteArray pictureAsPng(const QTextDocument* doc, const QString& name) {
    PictureStore* store = pictureStore(doc);
    const auto it = store ? store->pictures.find(name) : std::map<QString, StoredPicture>::iterator();
    if (!store || it == store->pictures.end()) return {};
    StoredPicture& p = it->second;
    if (p.png.isEmpty()) {
        const QImage img = p.held().size() == p.natural ? p.held() : decodePicture(p.bytes);
        QBuffer buf(&p.png);
        buf.open(QIODevice::WriteOnly);
        if (img.isNull() || !img.save(&buf, "PNG")) p.png.clear();
    }
    return p.png;
}

QString copyPicture(const QTextDocument& from, const QString& name, QTextDocument* to) {
    const StoredPicture* p = storedPicture(&from, name);
    if (!p) return QString();
    if (p->hold) {
        // The same picture, held once.
        QString copied;
        StoredPicture* q = addEntry(to, p->bytes, &copied);
        if (!q->hold) {
            q->hold = p->hold;
            q->natural = p->natural;
            q->reduced = p->reduced;
            q->refusal.reset();
        }
        return copied;
    }
    if (p->natural.isValid() && !p->refusal) return addPendingPicture(to, p->bytes, p->natural);
    return QString();
}

bool insertPicture(QTextCursor& cursor, const QByteArray& encoded, int width, int height, QString* why) {
    QTextDocument* doc = cursor.document();
    const QString name = addPicture(doc, encoded, why);
    if (name.isEmpty()) return false;
    QTextImageFormat f;
    f.setName(name);
    if (width > 0) f.setWidth(width);
    if (height > 0) f.setHeight(height);
    f.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    cursor.insertImage(f);
    return true;
}

bool insertPictureFile(QTextCursor& cursor, const QString& path, QString* error) {
    QByteArray bytes;
    if (!readPictureFile(path, &bytes, error)) return false;
    QString why;
    if (insertPicture(cursor, bytes, 0, 0, &why)) return true;
    if (error) *error = plat::failure_text(path, why);
    return false;
}

}  // namespace richtext
