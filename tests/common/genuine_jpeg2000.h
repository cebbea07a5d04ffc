#pragma once
// Genuine JPEG-2000 pictures, written by OpenJPEG's own encoder as a camera,
// a scanner or an archive writes them: a JP2 file or a bare code stream,
// five resolutions, code blocks of 64 x 64, one tile or tiles of 1024 x
// 1024, lossy (the 9/7 wavelet at a twentieth of the raw size) or lossless.
#include <QByteArray>
#include <QImage>

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace genuine {

struct jpeg2000_settings {
    bool codestream = false;  // a bare code stream, not a JP2 file
    int tile = 0;             // tiles of tile x tile; 0: one tile
    bool lossless = false;
};

namespace detail {

// The encoder writes forwards and seeks back over what it wrote (a JP2
// box's length).
struct jpeg2000_sink {
    QByteArray bytes;
    qsizetype at = 0;
};

inline OPJ_SIZE_T j2k_write(void* buffer, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<jpeg2000_sink*>(user);
    if (s->at + qsizetype(n) > s->bytes.size()) s->bytes.resize(s->at + qsizetype(n));
    std::memcpy(s->bytes.data() + s->at, buffer, n);
    s->at += qsizetype(n);
    return n;
}

inline OPJ_OFF_T j2k_skip(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<jpeg2000_sink*>(user);
    s->at += qsizetype(n);
    if (s->at > s->bytes.size()) s->bytes.resize(s->at, '\0');
    return n;
}

inline OPJ_BOOL j2k_seek(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<jpeg2000_sink*>(user);
    s->at = qsizetype(n);
    if (s->at > s->bytes.size()) s->bytes.resize(s->at, '\0');
    return OPJ_TRUE;
}

// An image of n components of w x h and `bits` a sample.
inline std::unique_ptr<opj_image_t, void (*)(opj_image_t*)> j2k_image(int n, OPJ_UINT32 w, OPJ_UINT32 h, int bits,
                                                                      OPJ_COLOR_SPACE space) {
    std::vector<opj_image_cmptparm_t> parts(static_cast<size_t>(n));
    for (opj_image_cmptparm_t& p : parts) {
        p = {};
        p.dx = p.dy = 1;
        p.w = w;
        p.h = h;
        p.prec = OPJ_UINT32(bits);
    }
    std::unique_ptr<opj_image_t, void (*)(opj_image_t*)> image(opj_image_create(OPJ_UINT32(n), parts.data(), space),
                                                               opj_image_destroy);
    if (image) {
        image->x1 = w;
        image->y1 = h;
    }
    return image;
}

inline QByteArray j2k_encode(opj_image_t* image, const jpeg2000_settings& how) {
    const int n = int(image->numcomps);
    opj_cparameters_t p;
    opj_set_default_encoder_parameters(&p);
    p.numresolution = 5;
    p.cblockw_init = p.cblockh_init = 64;
    p.tcp_mct = n == 3 || n == 4 ? 1 : 0;
    p.tcp_numlayers = 1;
    p.cp_disto_alloc = 1;
    p.irreversible = how.lossless ? 0 : 1;
    p.tcp_rates[0] = how.lossless ? 0 : 20;
    if (how.tile > 0) {
        p.tile_size_on = OPJ_TRUE;
        p.cp_tdx = p.cp_tdy = how.tile;
    }
    std::unique_ptr<opj_codec_t, void (*)(opj_codec_t*)> codec(
        opj_create_compress(how.codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2), opj_destroy_codec);
    // Its threads make the same bytes as one, sooner.
    if (!codec || !opj_codec_set_threads(codec.get(), int(std::max(1u, std::thread::hardware_concurrency()))) ||
        !opj_setup_encoder(codec.get(), &p, image))
        return {};
    detail::jpeg2000_sink sink;
    std::unique_ptr<opj_stream_t, void (*)(opj_stream_t*)> stream(opj_stream_create(1 << 20, OPJ_FALSE),
                                                                  opj_stream_destroy);
    if (!stream) return {};
    opj_stream_set_user_data(stream.get(), &sink, nullptr);
    opj_stream_set_write_function(stream.get(), detail::j2k_write);
    opj_stream_set_skip_function(stream.get(), detail::j2k_skip);
    opj_stream_set_seek_function(stream.get(), detail::j2k_seek);
    if (!opj_start_compress(codec.get(), image, stream.get()) || !opj_encode(codec.get(), stream.get()) ||
        !opj_end_compress(codec.get(), stream.get()))
        return {};
    return sink.bytes;
}

}  // namespace detail

// `img` as OpenJPEG writes it with these settings; empty when it fails. A
// picture in a grey format has one component, any other three, and one more
// for its alpha; the 16-bit formats have 16-bit samples, the others 8.
inline QByteArray jpeg2000(const QImage& img, const jpeg2000_settings& how = {}) {
    const bool grey = img.format() == QImage::Format_Grayscale8 || img.format() == QImage::Format_Grayscale16;
    const bool deep = img.depth() == 64 || img.format() == QImage::Format_Grayscale16;
    const QImage::Format wide = grey ? QImage::Format_Grayscale16 : QImage::Format_RGBA64;
    const int n = grey ? 1 : img.hasAlphaChannel() ? 4 : 3;
    const OPJ_UINT32 w = OPJ_UINT32(img.width()), h = OPJ_UINT32(img.height());
    auto image = detail::j2k_image(n, w, h, deep ? 16 : 8, grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    if (!image) return {};
    if (n == 4) image->comps[3].alpha = 1;
    const int drop = deep ? 0 : 8;
    for (OPJ_UINT32 y = 0; y < h; ++y) {
        // A row at a time: no second whole picture.
        const QImage line = img.copy(0, int(y), int(w), 1).convertToFormat(wide);
        const auto* row = reinterpret_cast<const quint16*>(line.constScanLine(0));
        for (int c = 0; c < n; ++c) {
            OPJ_INT32* out = image->comps[c].data + size_t(y) * w;
            const int step = grey ? 1 : 4;  // RGBA64 is R, G, B, A in memory
            for (OPJ_UINT32 x = 0; x < w; ++x) out[x] = row[size_t(x) * step + c] >> drop;
        }
    }
    return detail::j2k_encode(image.get(), how);
}

// A picture of `components` components of 8 bits (a multispectral scan),
// each a gradient with a sensor's noise, as OpenJPEG writes it.
inline QByteArray jpeg2000_components(int w, int h, int components, const jpeg2000_settings& how = {}) {
    auto image = detail::j2k_image(components, OPJ_UINT32(w), OPJ_UINT32(h), 8, OPJ_CLRSPC_UNSPECIFIED);
    if (!image) return {};
    for (int c = 0; c < components; ++c)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const quint32 hash = (quint32(x) * 0x9E3779B1u) ^ (quint32(y) * 0x85EBCA77u) ^ (quint32(c) * 0xC2B2AE3Du);
                image->comps[c].data[size_t(y) * size_t(w) + size_t(x)] = ((x + y + c) & 255) ^ int((hash >> 13) & 7);
            }
    return detail::j2k_encode(image.get(), how);
}

}  // namespace genuine
