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
        {"GIF screen beyond its data", gif, "more than its 26 bytes can hold"},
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

// Qt's readers beyond the picture kinds decode pictures that may hold PNGs
// no check has seen (an SVG's data addresses, an Apple icon's entries).
TEST(PictureHeaders, OnlyThePictureKindsReadersAreUsed) {
    for (const char* used : {"png", "gif", "ico", "jpeg", "tiff", "bmp", "pgm", "PNG"})
        EXPECT_TRUE(plat::pictureReaderUsed(used)) << used;
    for (const char* unused : {"svg", "svgz", "icns", "webp", "tga", "mng", ""})
        EXPECT_FALSE(plat::pictureReaderUsed(unused)) << unused;
}

}  // namespace
