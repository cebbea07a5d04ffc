#include "platform/picture/picture_limits.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

qint64 pixels_of(QSize s) { return qint64(std::max(0, s.width())) * std::max(0, s.height()); }

// What one frame costs besides its pixels (opening the file, the headers,
// the decoder's set-up), and each megapixel resampled for showing or handed
// over at its own size.
constexpr double kFrameBaseMs = 150;
constexpr double kShownMsPerMegapixel = 12;
// A progressive JPEG's pass over its coefficients, a megapixel (95
// refinement scans over 67 megapixels took 4.9 s).
constexpr double kScanMsPerMegapixel = 1.0;

int clamp_ms(double ms) { return int(std::min(ms, 3.6e6)); }

}  // namespace

// CPU milliseconds a megapixel, the most of three runs of bench/picture_cost
// (24 megapixels) with every core loaded four times over, rounded up. A
// JPEG-2000's is for three components of 8 bits, lossless, one tile or
// many (lossy, the same picture costs a quarter of it): its decoder's work
// follows the bit planes of its samples, and picture_frame_cpu_ms scales it
// by them.
double picture_cpu_ms_per_megapixel(picture_codec codec) {
    switch (codec) {
    case picture_codec::png:
        return 12;
    case picture_codec::jpeg:
    case picture_codec::jpeg_progressive:
        return 11;
    case picture_codec::bmp:
        return 5;
    case picture_codec::tiff:
        return 17;
    case picture_codec::gif:
        return 13;
    case picture_codec::ico:
        return 12;
    case picture_codec::pbm:
        return 4;
    case picture_codec::jpeg2000:
        return 340;
    case picture_codec::sun_raster:
        return 6;
    case picture_codec::unknown:
        break;
    }
    return 150;
}

limit_breach picture_limit_breach(const picture_work& w, int maxSide, qint64 maxPixels) {
    const qint64 side = std::max(w.natural.width(), w.natural.height());
    if (side > maxSide) return {picture_limit::side, side, maxSide};
    if (pixels_of(w.natural) > maxPixels) return {picture_limit::pixels, pixels_of(w.natural), maxPixels};
    const qint64 bytes = (std::max<qint64>(w.decoded, 0) * std::max(1, w.depth) + 7) / 8;
    if (bytes > kPictureMaxDecodedBytes) return {picture_limit::bytes, bytes, kPictureMaxDecodedBytes};
    if (w.frames > kPictureMaxFrames) return {picture_limit::frames, w.frames, kPictureMaxFrames};
    if (w.codec == picture_codec::gif && pixels_of(w.natural) * w.frames > kPictureMaxComposedPixels)
        return {picture_limit::composed, pixels_of(w.natural) * w.frames, kPictureMaxComposedPixels};
    return {};
}

int picture_header_cpu_ms(qint64 file_bytes) {
    // Walking blocks or scans costs some 2 ms a megabyte.
    return clamp_ms(1000 + kPictureCpuMargin * 2.0 * double(std::max<qint64>(0, file_bytes)) / 1e6);
}

int picture_frame_cpu_ms(const picture_work& w, QSize shown) {
    const double mp = double(pixels_of(w.natural)) / 1e6;
    double ms = picture_cpu_ms_per_megapixel(w.codec) * mp;
    if (w.codec == picture_codec::jpeg2000) ms *= std::max(8, w.sample_bits) / 24.0;
    if (w.codec == picture_codec::jpeg_progressive) ms += kScanMsPerMegapixel * mp * std::max(1, w.scans);
    const double shownMp = double(shown.isEmpty() ? pixels_of(w.natural) : pixels_of(shown)) / 1e6;
    ms += kShownMsPerMegapixel * shownMp;
    return clamp_ms(kFrameBaseMs + kPictureCpuMargin * ms);
}

int picture_wall_ms(int cpu_ms) {
    // Five processes to a core leave the reader a fifth of one; twice that
    // again for page faults and a slow disk.
    return clamp_ms(3000 + 10.0 * std::max(0, cpu_ms));
}

}  // namespace plat
