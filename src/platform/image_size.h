#pragma once
// What a picture's own headers claim, checked before any decoder is given
// its bytes. Decoders set aside (and most fill) whatever a header announces,
// present or not: Qt's GIF reader fills the whole logical screen, and again
// for each frame; its bitmap and JPEG readers write every announced row; the
// PNG decoder sets aside whatever length a chunk claims; libjpeg keeps every
// coefficient of a progressive JPEG, whatever scale it decodes at. A file of
// a few hundred bytes would otherwise cost gigabytes and minutes.
#include <QByteArray>
#include <QSize>
#include <QString>

class QIODevice;

namespace plat {

struct picture_headers {
    // The size the headers announce: a GIF's screen and frames, a JPEG's
    // frame, a bitmap's header, a PNG's. Invalid for other kinds and for
    // headers cut short.
    QSize extent;
    QString fault;   // how the headers claim more than the bytes hold; empty when they do not
    int frames = 0;  // a GIF's frames, by its image descriptors; 0 for other kinds
    qint64 data = 0;  // a GIF's bytes of picture data; 0 for other kinds
    int scans = 0;   // a progressive JPEG's scans; 0 for other kinds
    // A fault that is the work past a budget rather than bytes missing:
    // which budget, what the headers announce of it and the budget.
    enum class budget { none, gif_composed, jpeg_coefficients, jpeg_scan_blocks };
    budget passed = budget::none;
    qint64 announced = 0, limit = 0;
};

// The check every place that decodes pictures makes first, on the whole
// picture from its first byte (a random-access device):
// - a GIF: its extent, whether its picture data (comments and other
//   extensions do not count) can fill it, and whether decoding all its
//   frames (each as large as its extent) stays within gifFramePixelsBudget();
// - a JPEG: its frame; a progressive one whose coefficients (which the
//   decoder keeps whole) pass jpegCoefficientBudget(), or whose scans (each
//   a pass over them) make the passes exceed jpegScanBlocksBudget(), is
//   refused;
// - an uncompressed bitmap: its pixel rows against the bytes there;
// - the chunk lengths of a PNG, or of each PNG in an icon, against the bytes
//   it has up to its end chunk.
// The other kinds of pictureReaderUsed() pass. Walks a GIF's blocks to its
// trailer and a progressive JPEG's bytes for its scans, a chunk at a time;
// of the others reads only headers.
picture_headers checkPictureHeaders(QIODevice& picture);

// A GIF's frames times its extent: the pixels its decoder composes to reach
// the last frame.
constexpr qint64 gifFramePixelsBudget() { return qint64(500) * 1000 * 1000; }
// Bytes a progressive JPEG's decoder keeps for its coefficients.
constexpr qint64 jpegCoefficientBudget() { return qint64(256) << 20; }
// Blocks of 8 x 8 coefficients times the scans that go over them: a
// progressive photo has some ten scans.
constexpr qint64 jpegScanBlocksBudget() { return qint64(100) * 1000 * 1000; }

// Whether Qt's reader of this format decodes pictures here: those of the
// picture extensions and the PBM family. Qt has more (SVG, Apple icons and
// others) whose pictures may hold PNGs that no check has seen.
bool pictureReaderUsed(const QByteArray& format);

// Whether a picture of this size stays within a side and a pixel limit.
bool pictureSizeWithin(const QSize& size, int maxSide, qint64 maxPixels);

// The eight bytes every PNG begins with.
inline const QByteArray kPngSignature("\x89PNG\r\n\x1A\n", 8);

}  // namespace plat
