#include "platform/picture/picture_limits.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

qint64 pixels_of(QSize s) { return qint64(std::max(0, s.width())) * std::max(0, s.height()); }

// The decoder's set-up for a read: opening the file, reading its headers
// again, the first allocations.
constexpr double kRequestBaseMs = 150;
// What a frame costs besides its pixels and bytes (Qt's GIF decoder starts
// each frame anew): 1000 frames of 1 x 1 take 2 ms.
constexpr double kFrameMs = 0.01;
// A part of the work is never given less than a few ticks of the
// scheduler, by which CPU time is counted.
constexpr double kMinPartMs = 50;
// Each megapixel resampled for showing or handed over at its own size,
// converted and written to the program: a document's 4096 x 4096 picture
// held at 3663 x 3663 took 0.86 s of CPU in all with every core loaded four
// times over, and more beside other programs that move as much memory.
constexpr double kShownMsPerMegapixel = 50;
// A progressive JPEG's pass over its coefficients, a megapixel (95
// refinement scans over 67 megapixels took 4.9 s).
constexpr double kScanMsPerMegapixel = 1.0;

int clamp_ms(double ms) { return int(std::clamp(ms, kMinPartMs, double(kPictureMaxCpuMs))); }

// CPU milliseconds a megabyte of coded data costs besides the pixels it
// makes: inflating a PNG's or a TIFF's, walking a GIF's codes, parsing the
// numbers of a PBM family picture written as text.
double coded_ms_per_megabyte(picture_codec codec) {
    switch (codec) {
    case picture_codec::png:
    case picture_codec::ico:
    case picture_codec::tiff:
    case picture_codec::gif:
        return 4;
    case picture_codec::pbm:
        return 30;
    case picture_codec::jpeg2000:
        return 270;
    default:
        return 0;
    }
}

// One frame decoded, without the margin.
double decode_ms(const picture_work& w) {
    const double mp = double(pixels_of(w.natural)) / 1e6;
    double ms = picture_cpu_ms_per_megapixel(w.codec) * mp;
    // The figures are for samples of 8 bits in three colours: deeper ones
    // cost in proportion to their bits; a JPEG-2000's, by its samples.
    ms *= w.codec == picture_codec::jpeg2000 ? std::max(1, w.samples) : std::max(24, w.sample_bits) / 24.0;
    if (w.codec == picture_codec::jpeg_progressive) ms += kScanMsPerMegapixel * mp * std::max(1, w.scans);
    return ms + coded_ms_per_megabyte(w.codec) * double(std::max<qint64>(0, w.coded)) / 1e6;
}

// The memory a read fills, once: the kernel's pages for the decoded frame
// and the decoder's passes over them (a BMP of 10240 x 10240, 400 MB decoded,
// took 1.9 s of CPU with every core loaded four times over, the half of it
// in the kernel, where its pixels alone would have earned 0.5 s).
constexpr double kFilledMsPerMegabyte = 3;

double filled_ms(const picture_work& w) {
    const qint64 pixels = w.decoded > 0 ? w.decoded : pixels_of(w.natural);
    return kFilledMsPerMegabyte * double(pixels) * std::max(8, w.depth) / 8 / 1e6;
}

double shown_ms(const picture_work& w, QSize shown) {
    return kShownMsPerMegapixel * double(shown.isEmpty() ? pixels_of(w.natural) : pixels_of(shown)) / 1e6;
}

}  // namespace

// CPU milliseconds a megapixel, the most of three runs of bench/picture_cost
// (24 megapixels) with every core loaded four times over, rounded up. A
// JPEG-2000's is a megasample's (OpenJPEG's wavelet and copies go over each
// sample of each component); the bit planes it decodes follow its coded
// bytes (coded_ms_per_megabyte).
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
        return 10;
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

int picture_first_cpu_ms(const picture_work& w, QSize shown, int reached) {
    const double frames = std::max(1, reached) * (decode_ms(w) + kFrameMs);
    return clamp_ms(kRequestBaseMs + kPictureCpuMargin * (frames + filled_ms(w) + shown_ms(w, shown)));
}

int picture_next_cpu_ms(const picture_work& w, QSize shown) {
    return clamp_ms(kPictureCpuMargin * (decode_ms(w) + kFrameMs + shown_ms(w, shown)));
}

int picture_wall_ms(int cpu_ms) {
    // Five processes to a core leave the reader a fifth of one; twice that
    // again for page faults and a slow disk.
    return int(3000 + 10.0 * std::clamp(cpu_ms, 0, kPictureMaxCpuMs));
}

}  // namespace plat
