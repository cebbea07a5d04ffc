#pragma once
// What a picture's own headers claim, checked before any decoder is given
// its bytes. Qt's GIF reader announces no size for some streams and would
// decode them in full (gigabytes for a file of a hundred bytes) before a
// size limit could apply; the PNG decoder sets aside and fills whatever
// length a chunk claims, present or not (2 GB for a 93-byte file).
#include <QByteArray>
#include <QSize>
#include <QString>

class QIODevice;

namespace plat {

struct picture_headers {
    QSize extent;   // a GIF's screen and frames; invalid for other kinds
    QString fault;  // how the headers claim more than the bytes hold; empty when they do not
};

// The check every place that decodes pictures makes first, on the whole
// picture from its first byte (a random-access device): a GIF's extent and
// whether its data can fill it; the chunk lengths of a PNG, or of each PNG
// in an icon, against the bytes it has up to its end chunk. The other kinds
// of pictureReaderUsed() hold no PNG and pass. Reads a GIF whole, of the
// others only headers.
picture_headers checkPictureHeaders(QIODevice& picture);

// Whether Qt's reader of this format decodes pictures here: those of the
// picture extensions and the PBM family. Qt has more (SVG, Apple icons and
// others) whose pictures may hold PNGs that no check has seen.
bool pictureReaderUsed(const QByteArray& format);

// Whether a picture of this size stays within a side and a pixel limit.
bool pictureSizeWithin(const QSize& size, int maxSide, qint64 maxPixels);

}  // namespace plat
