#pragma once
// The pages of a TIFF, the pictures of an icon and the picture of a PBM,
// PGM or PPM file, from their own headers, before any decoder is given the
// file: each one's size, the form its decoder makes of it and the coded
// bytes behind it. Qt's readers cannot be asked: its TIFF reader, once asked
// a size, counts one page; its icon reader tells a picture stored as PNG as
// 256 x 256 whatever the PNG holds; its PBM reader tells nothing before it
// decodes. A PNG's header is read here too (its samples' depth sets its
// cost, and an icon's PNG pictures are PNGs).
//
// Reads headers only: a TIFF's directories (at most `most` of them whole,
// the rest only counted, up to kMaxCountedPages, when asked, a chain that loops ending
// where it meets itself), an icon's directory and the headers its entries
// point at, a PBM's or a PNG's first bytes.
#include <QSize>
#include <QtGlobal>
#include <vector>

class QIODevice;

namespace plat {

struct picture_page {
    QSize size;
    int depth = 32;        // bits a pixel as decoded (1 black and white, 8 grey, 64 for 16-bit colour...)
    int sample_bits = 24;  // bits a pixel as coded, all its samples
    qint64 coded = 0;      // bytes of its coded data
};

struct picture_pages {
    std::vector<picture_page> pages;  // in the file's order, at most `most`
    int count = 0;                    // pages in the file (past `most`: counted on)
};

constexpr int kMaxCountedPages = 1 << 20;

// The pages of the picture on the device (random access, from its first
// byte); none for other kinds and for headers that tell no size. Without
// `countRest` a TIFF's directories past `most` are not walked (count stops
// there).
picture_pages read_picture_pages(QIODevice& picture, int most, bool countRest = true);
// The size of its first page (what a document shows); invalid when the
// headers do not tell it.
QSize first_page_size(QIODevice& picture);

}  // namespace plat
