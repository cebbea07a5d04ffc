#pragma once
// What the program reads as a picture, and what a picture reader child may
// spend on it. A picture announcing more than the limits is refused from its
// headers, before any decoder is given its bytes, naming its size and the
// limit. Each frame is judged by its own headers: a TIFF's page, an icon's
// picture, a GIF's frames composed up to the one asked for. Below the
// limits, the bounds follow the work the headers announce: CPU time for the
// pixels decoded, the depth of their samples, the coded bytes behind them
// and the pixels shown (a GIF composes every frame on its whole screen),
// measured on a machine with every core loaded four times over and given a
// wide margin, never more than kPictureMaxCpuMs for one picture, and a wall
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

// The work a picture's headers announce for one of its frames.
struct picture_work {
    picture_codec codec = picture_codec::unknown;
    QSize natural;         // the frame (a TIFF's page, an icon's picture); a GIF's screen
    int frames = 1;        // in the file
    int depth = 32;        // bits a pixel as decoded
    qint64 decoded = 0;    // pixels its decoder makes for the frame (a JPEG decoded at a scale: fewer)
    int scans = 1;         // a progressive JPEG's passes over its coefficients
    int sample_bits = 24;  // bits a pixel as coded, all its samples (48 for 16-bit RGB; a JPEG-2000's components)
    int samples = 3;       // a JPEG-2000's samples a pixel (its components, less those sampled coarser)
    qint64 coded = 0;      // bytes of coded data behind the frame (a GIF's: its frames' average)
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

// The most CPU time a reader is given for one picture, whatever its
// headers announce: above what the slowest genuine picture at the limits
// takes on a machine with every core loaded four times over (a lossless
// JPEG-2000 of 5120 x 5120: 8.7 s; README). Every part below is held to it.
constexpr int kPictureMaxCpuMs = 60000;

// CPU milliseconds for reading the headers of a file of this many bytes (a
// GIF's blocks and a progressive JPEG's scans are walked to their end).
int picture_header_cpu_ms(qint64 file_bytes);
// CPU milliseconds for the first frame handed over: the decoder's set-up,
// the `reached` frames decoded to have it (a GIF's frames up to it), and
// it resampled to `shown` (empty: handed over at its own size).
int picture_first_cpu_ms(const picture_work& work, QSize shown, int reached = 1);
// CPU milliseconds for each later frame of a read of every frame.
int picture_next_cpu_ms(const picture_work& work, QSize shown);
// One frame read on its own: picture_first_cpu_ms with one frame reached.
inline int picture_frame_cpu_ms(const picture_work& work, QSize shown) {
    return picture_first_cpu_ms(work, shown, 1);
}
// The wall clock a reader is given for work of that much CPU time.
int picture_wall_ms(int cpu_ms);
// A reader that neither runs nor waits for the disk for this long, while
// nothing is left for it to read or to write, makes no progress: it is ended.
constexpr int kPictureStallMs = 1500;

// The measured cost and its margin (for the report of the cost probe).
double picture_cpu_ms_per_megapixel(picture_codec codec);
constexpr double kPictureCpuMargin = 4.0;

}  // namespace plat
