#include "platform/image_size.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include "test_support.h"

using testsupport::hex;

namespace {

QString faultOf(QByteArray bytes) {
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    return plat::checkPictureHeaders(file).fault;
}

// An icon of one picture: the 6-byte header, one 16-byte entry giving the
// picture's length (`length`, little-endian) and its place (byte 22).
QByteArray iconOf(const char* length, const QByteArray& picture) {
    return hex("0000 0100 0100  01 01 00 00 0100 2000") + hex(length) + hex("16000000") + picture;
}

// Chunk lengths against the bytes present, in a PNG file and in an icon, as
// the decoders would be given them; a claim the bytes cannot meet is refused
// before any decoder sees it.
TEST(PictureHeaders, ClaimsBeyondTheBytesAreFaults) {
    // 1 x 1 pixel: signature, IHDR and IDAT, then at byte 55 a tEXt chunk
    // that claims 0x7FFFFFFF bytes where 30 follow: 26 and a check sum.
    const QByteArray text2gb = testsupport::readFile(testsupport::fixture("bad-inputs/png-text-chunk-claims-2gb.png"));
    ASSERT_EQ(text2gb.size(), 93);
    auto textClaims = [&](const char* length) { return text2gb.left(55) + hex(length) + text2gb.mid(59); };
    const QByteArray whole = textClaims("0000001a");
    const QByteArray gif = hex("474946383961 302e 4530 00 01 00 2c 7a00 0000 0000 0100 ff ff0204");
    const struct {
        const char* name;
        QByteArray bytes;
        const char* fault;  // "" for none
    } cases[] = {
        {"text chunk claims 2 GB", text2gb, "is a PNG with a chunk of 2147483647 bytes where 26 remain"},
        {"text chunk claims one byte more than there is", textClaims("0000001b"),
         "is a PNG with a chunk of 27 bytes where 26 remain"},
        {"text chunk claims the bytes there", whole, ""},
        {"cut inside a chunk header: left to the decoder", text2gb.left(58), ""},
        {"after the end chunk nothing counts", whole + hex("00000000 49454e44 ae426082 7fffffff 74455874"), ""},
        {"icon holding the PNG", iconOf("5d000000", text2gb),
         "is an icon whose picture 1 is a PNG with a chunk of 2147483647 bytes where 26 remain"},
        {"icon holding a sound PNG", iconOf("5d000000", whole), ""},
        // The icon's entry gives the PNG 50 bytes: IDAT at byte 33 needs 55.
        {"icon entry shorter than its PNG", iconOf("32000000", whole),
         "is an icon whose picture 1 is a PNG with a chunk of 10 bytes where 5 remain"},
        {"GIF screen beyond its data", gif, "more than its 0 bytes of picture data can hold"},
        {"no picture kind that holds a PNG", hex("424d") + whole, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString fault = faultOf(c.bytes);
        if (*c.fault)
            EXPECT_TRUE(fault.contains(QLatin1String(c.fault))) << fault.toStdString();
        else
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
    }
}

// A header of one kind, written by hand: a bitmap (file header, 40-byte info
// header) of w x h pixels of `bits` bits, its pixel bytes counted from 54;
// the sizes little-endian.
QByteArray bitmap(qint32 w, qint32 h, quint16 bits, quint32 compression, int pixelBytes) {
    QByteArray b = hex("424d 00000000 0000 0000 36000000 28000000");
    auto le = [&](quint32 v, int n) {
        for (int i = 0; i < n; ++i) b.append(char((v >> (8 * i)) & 0xFF));
    };
    le(quint32(w), 4);
    le(quint32(h), 4);
    le(1, 2);
    le(bits, 2);
    le(compression, 4);
    b += hex("00000000 130b0000 130b0000 00000000 00000000");
    return b + QByteArray(pixelBytes, '\x40');
}

// A JPEG's start: SOI, a JFIF segment, then the frame header of `marker`
// (0xC0 baseline, 0xC2 progressive) with one component per sampling byte
// (horizontal factor in the high nibble), then the start of a scan.
QByteArray jpeg(int marker, int w, int h, const QByteArray& sampling) {
    QByteArray b = hex("ffd8 ffe0 0010 4a46494600 0101 00 0001 0001 0000");
    const int n = int(sampling.size());
    b += char(0xFF);
    b += char(marker);
    b += char(0);
    b += char(8 + 3 * n);
    b += char(8);
    b += char(h >> 8);
    b += char(h & 0xFF);
    b += char(w >> 8);
    b += char(w & 0xFF);
    b += char(n);
    for (int i = 0; i < n; ++i) b += QByteArray(1, char(i + 1)) + sampling.mid(i, 1) + QByteArray(1, 0);
    return b + hex("ffda 0008 01 01 00 00 3f 00");
}

// More scans of the one component, each a few bytes of data: a progressive
// decoder goes over every block again for each.
QByteArray scans(int n) {
    QByteArray b;
    for (int i = 0; i < n; ++i) b += hex("ffda 0008 01 01 00 00 00 00 0000 ff00");
    return b;
}

// A GIF of a w x h screen and `frames` frames as large, each with two bytes
// of picture data, then the trailer.
QByteArray gifFrames(int w, int h, int frames) {
    QByteArray b = hex("474946383961");
    auto le16 = [&](int v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    le16(w);
    le16(h);
    b += hex("00 00 00");
    for (int i = 0; i < frames; ++i) {
        b += hex("2c 0000 0000");
        le16(w);
        le16(h);
        b += hex("00 02 02 4c01 00");
    }
    return b + hex("3b");
}

// What a decoder would set aside and fill for a header, held against the
// bytes there and against what the decoder keeps: pixel rows of an
// uncompressed bitmap, a GIF's picture data (its comments not counted) and
// the frames it composes, the coefficients of a progressive JPEG and the
// passes its scans make over them. Baseline
// JPEGs pass at any size: they are decoded at the size shown.
TEST(PictureHeaders, AnnouncedSizesAgainstTheBytesAndWhatDecodingKeeps) {
    auto bad = [](const char* name) {
        return testsupport::readFile(testsupport::fixture(QString("bad-inputs/") + name));
    };
    const QByteArray rows = bitmap(2, 2, 24, 0, 16);  // two rows of 6 bytes padded to 8
    const struct {
        const char* name;
        QByteArray bytes;
        QSize extent;
        const char* fault;  // "" for none
        int frames = 0;
    } cases[] = {
        {"bitmap with its rows", rows, {2, 2}, ""},
        {"bitmap without the last row's padding", rows.left(68), {2, 2}, ""},
        {"bitmap one byte short",
         rows.left(67),
         {2, 2},
         "is a bitmap of 2 x 2 pixels whose rows need 68 bytes where the file has 67"},
        {"bitmap stored top row first", bitmap(2, -2, 24, 0, 13), {2, 2}, "rows need 68 bytes where the file has 67"},
        {"bitmap of 1-bit rows", bitmap(33, 3, 1, 0, 8 + 8 + 5), {33, 3}, ""},
        {"bitmap of bit fields", bitmap(4, 4, 32, 3, 63), {4, 4}, "rows need 118 bytes where the file has 117"},
        {"run-length bitmap: not held", bitmap(5000, 5000, 8, 1, 2), {5000, 5000}, ""},
        {"OS/2 bitmap cut",
         hex("424d 00000000 0000 0000 1a000000 0c000000 0200 0200 0100 1800") + QByteArray(13, 0),
         {2, 2},
         "rows need 40 bytes where the file has 39"},
        {"822-byte bitmap of 14142 x 14142",
         bad("bmp-announces-14142-square-in-822-bytes.bmp"),
         {14142, 14142},
         "is a bitmap of 14142 x 14142 pixels whose rows need 600016828 bytes where the file has 822"},

        {"GIF of 500 screens of a million pixels", gifFrames(1000, 1000, 500), {1000, 1000}, "", 500},
        {"GIF of 501",
         gifFrames(1000, 1000, 501),
         {1000, 1000},
         "is a GIF of 501 frames of 1000 x 1000 pixels: decoding them takes 501000000 pixels, more than 500000000",
         501},
        {"GIF of 3000 frames of 4000 x 4000",
         bad("gif-3000-frames-of-4000-square-in-69kb.gif"),
         {4000, 4000},
         "is a GIF of 3000 frames of 4000 x 4000 pixels",
         3000},
        {"GIF whose comments fill the file",
         bad("gif-comment-padding-announces-14142-square.gif"),
         {14142, 14142},
         "announces 14142 x 14142 pixels, more than its 2 bytes of picture data can hold",
         1},

        {"baseline JPEG of 14142 x 14142", bad("jpeg-announces-14142-square-in-291-bytes.jpg"), {14142, 14142}, ""},
        {"progressive JPEG of 14142 x 14142",
         bad("jpeg-progressive-announces-14142-square.jpg"),
         {14142, 14142},
         "is a progressive JPEG of 14142 x 14142 pixels whose decoder keeps 1200316416 bytes of coefficients"},
        // One component: 1448 x 1448 blocks of 128 bytes stay within 256 MiB, 1449 x 1449 do not.
        {"progressive grey JPEG within", jpeg(0xC2, 11584, 11584, hex("11")), {11584, 11584}, ""},
        {"progressive grey JPEG a block more",
         jpeg(0xC2, 11592, 11585, hex("11")),
         {11592, 11585},
         "keeps 268748928 bytes of coefficients, more than 268435456"},
        // Chroma sampled at half: 1000 x 1000 blocks and twice 500 x 500.
        {"progressive colour JPEG, chroma halved", jpeg(0xC2, 8000, 8000, hex("22 11 11")), {8000, 8000}, ""},
        {"progressive colour JPEG, chroma whole",
         jpeg(0xC2, 8000, 8000, hex("11 11 11")),
         {8000, 8000},
         "keeps 384000000 bytes"},
        {"baseline colour JPEG, chroma whole", jpeg(0xC0, 8000, 8000, hex("11 11 11")), {8000, 8000}, ""},
        {"fill bytes before the frame",
         hex("ffd8 ffff") + jpeg(0xC2, 11592, 11592, hex("11")).mid(2),
         {11592, 11592},
         "keeps 268748928 bytes"},
        {"JPEG cut before its frame", jpeg(0xC2, 11592, 11592, hex("11")).left(20), {}, ""},
        // A million blocks: 100 scans over them stay within 100 million, 101 do not.
        {"progressive JPEG of 100 scans", jpeg(0xC2, 8000, 8000, hex("11")) + scans(99), {8000, 8000}, ""},
        {"progressive JPEG of 101 scans",
         jpeg(0xC2, 8000, 8000, hex("11")) + scans(100),
         {8000, 8000},
         "is a progressive JPEG of 8000 x 8000 pixels in 101 scans: decoding them goes over 101000000 blocks, "
         "more than 100000000"},
        {"baseline JPEG of 101 scans", jpeg(0xC0, 8000, 8000, hex("11")) + scans(100), {8000, 8000}, ""},
        {"3000 scans in 42 KB",
         bad("jpeg-progressive-3000-scans-in-42kb.jpg"),
         {5792, 5792},
         "in 3000 scans: decoding them goes over 1572528000 blocks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.bytes;
        QBuffer file(&bytes);
        file.open(QIODevice::ReadOnly);
        const plat::picture_headers h = plat::checkPictureHeaders(file);
        EXPECT_EQ(h.extent, c.extent);
        EXPECT_EQ(h.frames, c.frames);
        if (*c.fault)
            EXPECT_TRUE(h.fault.contains(QLatin1String(c.fault))) << h.fault.toStdString();
        else
            EXPECT_TRUE(h.fault.isEmpty()) << h.fault.toStdString();
    }
}

// Qt's readers beyond the picture kinds decode pictures that may hold PNGs
// no check has seen (an SVG's data addresses, an Apple icon's entries).
TEST(PictureHeaders, OnlyThePictureKindsReadersAreUsed) {
    for (const char* used : {"png", "gif", "ico", "jpeg", "tiff", "bmp", "pgm", "PNG"})
        EXPECT_TRUE(plat::pictureReaderUsed(used)) << used;
    for (const char* unused : {"svg", "svgz", "icns", "webp", "tga", "mng", ""})
        EXPECT_FALSE(plat::pictureReaderUsed(unused)) << unused;
}

}  // namespace
