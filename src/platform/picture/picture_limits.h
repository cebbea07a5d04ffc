#pragma once
// What the program reads as a picture, and what a picture reader child may
// spend on it. A picture announcing more than the limits is refused from its
// headers, before any decoder is given its bytes, naming its size and the
// limit. Below them, the bounds follow the work the headers announce: CPU
// time for each frame in proportion to the pixels decoded and shown (a GIF
// composes every frame on its whole screen), measured on a machine with
// every core loaded four times over and given a wide margin, and a wall
// limit that leaves such a machine room for that CPU time.
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace plat {

// The limits of a picture file (stated in the README).
constexpr int kPictureMaxSide = 32768;
constexpr qint64 kPictureMaxPixels = qint64(200) * 1000 * 1000;
// What its frame takes decoded, in the form its decoder gives (4 bytes a
// pixel in colour, 1 in grey or with a palette, 1 bit for black and white).
constexpr qint64 kPictureMaxDecodedBytes = qint64(400) << 20;
constexpr int kPictureMaxFrames = 10000;
// A GIF's frames times its screen: what its decoder composes.
constexpr qint64 kPictureMaxComposedPixels = qint64(500) * 1000 * 1000;

// The decoders, as far as their cost goes.
enum class picture_codec : qint32 {
    unknown = 0,
    png,
    jpeg,
    jpeg_progressive,
    bmp,
    tiff,
    gif,
    ico,
    pbm,
    jpeg2000,
    sun_raster,
};

// The work a picture's headers announce.
struct picture_work {
    picture_codec codec = picture_codec::unknown;
    QSize natural;         // its (largest) frame; a GIF's screen
    int frames = 1;        // in the file
    int depth = 32;        // bits a pixel as decoded
    qint64 decoded = 0;    // pixels its decoder makes for one frame (a JPEG decoded at a scale: fewer)
    int scans = 1;         // a progressive JPEG's passes over its coefficients
    int sample_bits = 24;  // a JPEG-2000's bits of coded samples a pixel, all its components
};

// Which limit a picture passes; `announced` and `limit` in the limit's own
// unit (pixels a side, pixels, bytes, frames, pixels composed, bytes of a
// progressive JPEG's coefficients, blocks its scans go over).
enum class picture_limit : qint32 { none = 0, side, pixels, bytes, frames, composed, coefficients, scan_blocks };
struct limit_breach {
    picture_limit kind = picture_limit::none;
    qint64 announced = 0;
    qint64 limit = 0;
    explicit operator bool() const { return kind != picture_limit::none; }
};
// The first limit the work passes; a document's picture has its own side
// and pixel limits (maxSide, maxPixels).
limit_breach picture_limit_breach(const picture_work& work, int maxSide = kPictureMaxSide,
                                  qint64 maxPixels = kPictureMaxPixels);

// CPU milliseconds for reading the headers of a file of this many bytes (a
// GIF's blocks and a progressive JPEG's scans are walked to their end).
int picture_header_cpu_ms(qint64 file_bytes);
// CPU milliseconds for one frame, decoded and resampled to `shown` (empty:
// handed over at its own size).
int picture_frame_cpu_ms(const picture_work& work, QSize shown);
// The wall clock a reader is given for work of that much CPU time.
int picture_wall_ms(int cpu_ms);
// A reader that neither runs nor waits for the disk for this long, while
// nothing is left for it to read or to write, makes no progress: it is ended.
constexpr int kPictureStallMs = 1500;

// The measured cost and its margin (for the report of the cost probe).
double picture_cpu_ms_per_megapixel(picture_codec codec);
constexpr double kPictureCpuMargin = 4.0;

}  // namespace plat
