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
    if (!p || p->held.isNull()) return;
    painter->drawImage(rect, p->held, p->held.rect());
}

// ---- adding and looking up -------------------------------------------------

QString pictureName(const QByteArray& encoded) {
    return QStringLiteral("rvpic:") +
           QString::fromLatin1(QCryptographicHash::hash(encoded, QCryptographicHash::Sha1).toHex().left(20));
}

QSize pictureExtent(const QByteArray& encoded) {
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    const plat::picture_headers headers = plat::checkPictureHeaders(buffer);
    if (!headers.fault.isEmpty()) return {};
    if (headers.extent.width() > 0 && headers.extent.height() > 0) return headers.extent;
    // A TIFF's, an icon's or a PBM family picture's first page, as a
    // document shows it.
    return plat::first_page_size(buffer);
}

QString pictureSizeRefusal(QSize natural) {
    if (!natural.isValid() || plat::pictureSizeWithin(natural, kMaxPictureSide, kMaxPicturePixels)) return {};
    return plat::picture_text("DocumentPictureTooLarge",
                              "it has %1 x %2 pixels, more than a document's picture may have (%3 pixels a side, "
                              "%4 pixels in all)",
                              "它有 %1 x %2 像素，超过了文档中的图片可有的大小（每边 %3 像素，共 %4 像素）")
        .arg(QString::number(natural.width()), QString::number(natural.height()), QString::number(kMaxPictureSide),
             QString::number(kMaxPicturePixels));
}

ReadPicture readPicture(const QByteArray& encoded, QSize shown, const std::function<bool()>& goes_on) {
    ReadPicture out;
    out.natural = pictureExtent(encoded);
    out.why = pictureSizeRefusal(out.natural);
    if (!out.why.isEmpty()) {
        out.result.status = plat::picture_status::refused;
        return out;
    }
    plat::picture_request request;
    request.bytes = encoded;
    request.maxSide = kMaxPictureSide;
    request.maxPixels = kMaxPicturePixels;
    if (shown.isValid() && shown != out.natural) request.shown = shown;
    out.result = plat::read_picture(request, &out.image, goes_on);
    if (!out.result.ok()) {
        out.why = plat::picture_reason(out.result);
        out.image = QImage();
    } else if (!out.natural.isValid()) {
        out.natural = out.image.size();
    }
    return out;
}

QImage decodePicture(const QByteArray& bytes, QString* why) {
    if (bytes.isEmpty()) return {};
    ReadPicture read = readPicture(bytes);
    if (why && !read.why.isEmpty()) *why = read.why;
    return std::move(read.image);
}

namespace {

StoredPicture* addEntry(QTextDocument* doc, const QByteArray& encoded, QString* name) {
    PictureStore* store = pictureStore(doc, true);
    *name = pictureName(encoded);
    auto [it, added] = store->pictures.try_emplace(*name);
    if (added) {
        it->second.bytes = encoded;
        it->second.order = ++store->added;
    }
    return &it->second;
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
    if (p->held.isNull()) {
        p->held = held;
        p->natural = natural.isValid() ? natural : held.size();
        p->refusal.clear();
    }
    return name;
}

QString addPicture(QTextDocument* doc, const QByteArray& encoded, QString* why) {
    if (encoded.isEmpty()) return QString();
    const QString known = pictureName(encoded);
    if (const StoredPicture* p = storedPicture(doc, known); p && !p->held.isNull()) return known;
    ReadPicture read = readPicture(encoded);
    if (read.image.isNull()) {
        if (why) *why = read.why;
        return QString();
    }
    const QSize natural = read.natural;
    QImage held = fitPictureToBudget(doc, std::move(read.image));
    const bool reduced = held.size() != natural;
    QString name;
    StoredPicture* p = addEntry(doc, encoded, &name);
    p->held = std::move(held);
    p->natural = natural;
    p->refusal.clear();
    p->reduced = reduced;
    return name;
}

QString addDocumentPicture(QTextDocument* doc, const QByteArray& encoded) {
    const QSize natural = pictureExtent(encoded);
    const QString refusal = pictureSizeRefusal(natural);
    if (!refusal.isEmpty()) {
        noteDroppedPicture(doc, refusal);
        return QString();
    }
    if (natural.isValid()) return addPendingPicture(doc, encoded, natural);
    // Bytes whose headers tell no size: read now, as the layout needs it
    // (the reader tells what they are).
    QString why;
    const QString name = addPicture(doc, encoded, &why);
    if (name.isEmpty()) noteDroppedPicture(doc, why);
    return name;
}

void noteDroppedPicture(QTextDocument* doc, const QString& why) {
    PictureStore* store = pictureStore(doc, true);
    store->dropped.emplace_back(++store->added, why);
}

QByteArray pictureData(const QTextDocument* doc, const QString& name) {
    const StoredPicture* p = storedPicture(doc, name);
    return p ? p->bytes : QByteArray();
}

QImage pictureImage(const QTextDocument* doc, const QString& name) {
    const StoredPicture* p = storedPicture(doc, name);
    return p ? p->held : QImage();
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
        const QImage img = p.held.size() == p.natural ? p.held : decodePicture(p.bytes);
        QBuffer buf(&p.png);
        buf.open(QIODevice::WriteOnly);
        if (img.isNull() || !img.save(&buf, "PNG")) p.png.clear();
    }
    return p.png;
}

QString copyPicture(const QTextDocument& from, const QString& name, QTextDocument* to) {
    const StoredPicture* p = storedPicture(&from, name);
    if (!p) return QString();
    if (!p->held.isNull()) return addPicture(to, p->bytes, p->held, p->natural);
    if (p->natural.isValid() && p->refusal.isEmpty()) return addPendingPicture(to, p->bytes, p->natural);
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
