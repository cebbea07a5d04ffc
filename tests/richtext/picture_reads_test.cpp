// A document's pictures: read by the picture reader after the document came
// in, all within one budget, each that cannot be read named; a paste that
// brings a picture beyond the limits says so.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QTextDocument>
#include <QTextFormat>

#include "platform/richtext/document.h"
#include "platform/richtext/paste.h"
#include "platform/richtext/picture_reading.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/text_document.h"
#include "test_support.h"

using namespace richtext;

namespace {

QByteArray jpeg(const QImage& img) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 85);
    return bytes;
}

// An RTF holding the pictures, each shown at `shown` pixels (empty: at its own size).
QByteArray rtfWith(const std::vector<QByteArray>& pictures, QSize shown = QSize()) {
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (const QByteArray& p : pictures) {
        const QSize natural = pictureExtent(p);
        rtf += "{\\pict" + QByteArray(p.startsWith("\x89PNG") ? "\\pngblip" : "\\jpegblip") + "\\picw" +
               QByteArray::number(natural.width()) + "\\pich" + QByteArray::number(natural.height());
        if (shown.isValid())
            rtf += "\\picwgoal" + QByteArray::number(shown.width() * 15) + "\\pichgoal" +
                   QByteArray::number(shown.height() * 15);
        rtf += " " + p.toHex() + "}";
    }
    return rtf + "\\par}";
}

std::vector<QString> pictureNames(const QTextDocument& doc) {
    std::vector<QString> names;
    for (const QTextFormat& f : doc.allFormats())
        if (f.isImageFormat()) names.push_back(f.toImageFormat().name());
    return names;
}

qint64 heldBytes(const QTextDocument& doc) {
    qint64 bytes = 0;
    for (const QString& n : pictureNames(doc)) bytes += pictureImage(&doc, n).sizeInBytes();
    return bytes;
}

}  // namespace

// A scan: a greyscale JPEG of 4000 x 3000 inside a document, read again and
// again, each time by the reader (nothing kept from the last time).
TEST(DocumentPictureReads, AGreyscaleScanIsReadEveryTime) {
    QImage scan(4000, 3000, QImage::Format_Grayscale8);
    for (int y = 0; y < scan.height(); ++y) std::memset(scan.scanLine(y), y % 256, size_t(scan.width()));
    const QByteArray bytes = jpeg(scan);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        forgetPictureReads();
        TextDocument doc;
        ASSERT_TRUE(readRtf(&doc, rtfWith({bytes})));
        const std::vector<QString> names = pictureNames(doc);
        ASSERT_EQ(names.size(), 1u);
        // In, laid out at its size, before anything was decoded.
        EXPECT_EQ(pictureNaturalSize(&doc, names[0]), QSize(4000, 3000));
        EXPECT_TRUE(picturesPending(&doc));
        ASSERT_TRUE(readPictures(&doc));
        const QImage held = pictureImage(&doc, names[0]);
        ASSERT_EQ(held.size(), QSize(4000, 3000)) << pictureRefusals(&doc, "scan").join('\n').toStdString();
        EXPECT_EQ(qRed(held.pixel(10, 100)), 100);
        EXPECT_EQ(qRed(held.pixel(3999, 2999)), 2999 % 256);
        EXPECT_TRUE(pictureRefusals(&doc, "scan").isEmpty());
    }
}

// Five pictures of 64 MiB each pass the budget together: shown at their own
// size they are all held alike at less, and the document says so; shown
// smaller, each is held at exactly the size shown and nothing is said. The
// bytes stay whole for the writers either way.
TEST(DocumentPictureReads, APicturesBudgetHoldsForTheWholeDocument) {
    forgetPictureReads();
    std::vector<QByteArray> pictures;
    for (int i = 0; i < 5; ++i) pictures.push_back(testsupport::encodedPicture(QSize(4096, 4096), QColor(40 * i, 0, 0)));
    {
        TextDocument doc;
        ASSERT_TRUE(readRtf(&doc, rtfWith(pictures)));
        ASSERT_TRUE(readPictures(&doc));
        const std::vector<QString> names = pictureNames(doc);
        ASSERT_EQ(names.size(), 5u);
        EXPECT_LE(heldBytes(doc), kDocumentPictureBudget);
        for (const QString& n : names) {
            const QImage held = pictureImage(&doc, n);
            EXPECT_EQ(held.size(), pictureImage(&doc, names[0]).size());
            EXPECT_LT(held.width(), 4096);
            EXPECT_GT(qint64(held.width()) * held.height() * 4 * 5, kDocumentPictureBudget * 9 / 10);
            EXPECT_EQ(pictureNaturalSize(&doc, n), QSize(4096, 4096));
        }
        const QStringList told = pictureRefusals(&doc, QStringLiteral("photos.rtf"));
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0], QStringLiteral("photos.rtf: its pictures need more than the 256 MB a document's pictures "
                                          "may take together; 5 of them are shown at reduced detail"));
        // Written back whole, at their own size.
        const QByteArray written = writeRtf(&doc);
        EXPECT_TRUE(written.contains(pictures[3].toHex().left(64)));
        EXPECT_TRUE(written.contains("\\picw4096\\pich4096"));
    }
    TextDocument doc;
    ASSERT_TRUE(readRtf(&doc, rtfWith(pictures, QSize(1000, 800))));
    ASSERT_TRUE(readPictures(&doc));
    for (const QString& n : pictureNames(doc)) EXPECT_EQ(pictureImage(&doc, n).size(), QSize(1000, 800));
    EXPECT_TRUE(pictureRefusals(&doc, QStringLiteral("photos.rtf")).isEmpty());
}

// A picture that cannot be read keeps its place in the document and is named
// by its place among the pictures; one beyond the limits is left out, named,
// before any reader sees it.
TEST(DocumentPictureReads, EachPictureThatCannotBeReadIsNamed) {
    forgetPictureReads();
    // Its chunks whole, its compressed rows garbage.
    QByteArray damaged = testsupport::encodedPicture(QSize(64, 64), Qt::green);
    const qsizetype rows = damaged.indexOf("IDAT") + 4;
    for (qsizetype i = rows; i < rows + 12; ++i) damaged[i] = char(0xFF);
    const QByteArray good = testsupport::encodedPicture(QSize(8, 8), Qt::blue);
    TextDocument doc;
    ASSERT_TRUE(readRtf(&doc, rtfWith({good, damaged, testsupport::blankPng(QSize(12000, 12000)), good})));
    ASSERT_TRUE(readPictures(&doc));
    const QStringList told = pictureRefusals(&doc, QStringLiteral("a.rtf"));
    ASSERT_EQ(told.size(), 2) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("picture 2 of a.rtf: "))) << told[0].toStdString();
    EXPECT_EQ(told[1], QStringLiteral("picture 3 of a.rtf: it has 12000 x 12000 pixels, more than a document's "
                                      "picture may have (16384 pixels a side, 67108864 pixels in all)"));
    // The damaged one is still there, with its bytes, and drawn as nothing.
    EXPECT_EQ(pictureNames(doc).size(), 2u);
    EXPECT_EQ(pictureData(&doc, pictureName(damaged)), damaged);
    EXPECT_TRUE(pictureImage(&doc, pictureName(damaged)).isNull());
    EXPECT_EQ(pictureImage(&doc, pictureName(good)).size(), QSize(8, 8));
}

// A genuine 12000 x 12000 PNG pasted into the editor: nothing comes in, and
// the paste says which picture and why, once.
TEST(DocumentPictureReads, APastedPictureBeyondTheLimitsIsTold) {
    QMimeData data;
    data.setData(QStringLiteral("image/png"), testsupport::blankPng(QSize(12000, 12000)));
    PasteRules rules;
    rules.target = PasteTarget::Editor;
    QString refusal;
    EXPECT_EQ(pastedDocument(data, rules, &refusal), nullptr);
    EXPECT_EQ(refusal, QStringLiteral("the pasted picture: it has 12000 x 12000 pixels, more than a document's picture "
                                      "may have (16384 pixels a side, 67108864 pixels in all)"));
}
