// A document's pictures: read by the picture reader after the document came
// in, all within one budget, each that cannot be read named; a paste that
// brings a picture beyond the limits says so.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <algorithm>
#include <memory>

#include "platform/richtext/document.h"
#include "platform/richtext/paste.h"
#include "platform/richtext/picture_budget.h"
#include "platform/richtext/picture_reading.h"
#include "platform/richtext/picture_store.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/rvt.h"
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

// Five pictures of 64 MiB each pass a document's share: shown at their own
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
        EXPECT_LE(heldBytes(doc), kDocumentPictureShare);
        for (const QString& n : names) {
            const QImage held = pictureImage(&doc, n);
            EXPECT_EQ(held.size(), pictureImage(&doc, names[0]).size());
            EXPECT_LT(held.width(), 4096);
            EXPECT_GT(qint64(held.width()) * held.height() * 4 * 5, kDocumentPictureShare * 9 / 10);
            EXPECT_EQ(pictureNaturalSize(&doc, n), QSize(4096, 4096));
        }
        EXPECT_EQ(pictureRefusals(&doc, QStringLiteral("photos.rtf")),
                  QStringList{QStringLiteral("photos.rtf: its pictures need more than the 256 MB left for them (all "
                                             "documents' pictures may take 512 MB together, one document's at most "
                                             "256 MB); 5 of them are shown at reduced detail")});
        const testsupport::picture_wording chinese("Chinese.ini");
        EXPECT_EQ(pictureRefusals(&doc, QStringLiteral("photos.rtf")),
                  QStringList{QStringLiteral(u"photos.rtf: 其图片需要超过留给它们的 256 MB（所有文档的图片合计可用 "
                                             u"512 MB，一个文档最多 256 MB）；其中 5 张以降低的清晰度显示")});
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

namespace {

// A PNG whose chunks are whole and whose compressed rows are garbage.
QByteArray damagedPng(const QColor& colour) {
    QByteArray damaged = testsupport::encodedPicture(QSize(64, 64), colour);
    const qsizetype rows = damaged.indexOf("IDAT") + 4;
    for (qsizetype i = rows; i < rows + 12; ++i) damaged[i] = char(0xFF);
    return damaged;
}

}  // namespace

// A picture that cannot be read keeps its place in the document and is named
// by its place among the pictures; one beyond the limits is left out, named,
// before any reader sees it.
TEST(DocumentPictureReads, EachPictureThatCannotBeReadIsNamed) {
    forgetPictureReads();
    const QByteArray damaged = damagedPng(Qt::green);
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

// Every picture counts for the places, a repeated one each time: the
// pictures after a repeated one keep their numbers, in RTF (pictures where
// they stand) and in RVT (pictures apart from the text, counted where the
// text shows them). The reasons are kept and worded when told.
TEST(DocumentPictureReads, EveryPictureCountsForThePlaceNumbers) {
    forgetPictureReads();
    const QByteArray good = testsupport::encodedPicture(QSize(8, 8), Qt::blue);
    TextDocument doc;
    ASSERT_TRUE(readRtf(&doc, rtfWith({good, good, damagedPng(Qt::green), testsupport::blankPng(QSize(12000, 12000)),
                                       damagedPng(Qt::red)})));
    ASSERT_TRUE(readPictures(&doc));
    EXPECT_EQ(pictureRefusals(&doc, QStringLiteral("a.rtf")),
              (QStringList{"picture 3 of a.rtf: the picture is damaged: its data does not decode",
                           "picture 4 of a.rtf: it has 12000 x 12000 pixels, more than a document's picture may have "
                           "(16384 pixels a side, 67108864 pixels in all)",
                           "picture 5 of a.rtf: the picture is damaged: its data does not decode"}));
    {
        const testsupport::picture_wording chinese("Chinese.ini");
        EXPECT_EQ(
            pictureRefusals(&doc, QStringLiteral("a.rtf")),
            (QStringList{QStringLiteral(u"a.rtf 中的第 3 张图片: 图片已损坏,其数据无法解码"),
                         QStringLiteral(u"a.rtf 中的第 4 张图片: 它有 12000 x 12000 像素，超过了文档中的图片可有的"
                                        u"大小（每边 16384 像素，共 67108864 像素）"),
                         QStringLiteral(u"a.rtf 中的第 5 张图片: 图片已损坏,其数据无法解码")}));
    }
    // Saved as RVT the one too large is not kept: the damaged ones are the
    // third and fourth pictures of its text.
    TextDocument back;
    ASSERT_TRUE(loadRvt(&back, saveRvt(&doc)));
    ASSERT_TRUE(readPictures(&back));
    EXPECT_EQ(pictureRefusals(&back, QStringLiteral("a.rvt")),
              (QStringList{"picture 3 of a.rvt: the picture is damaged: its data does not decode",
                           "picture 4 of a.rvt: the picture is damaged: its data does not decode"}));
}

// A genuine 12000 x 12000 PNG pasted into the editor: nothing comes in, and
// the paste says which picture and why, once; so does one whose bytes came
// cut short (a large transfer from another program), by its size.
TEST(DocumentPictureReads, APastedPictureBeyondTheLimitsIsTold) {
    const QByteArray png = testsupport::blankPng(QSize(12000, 12000));
    for (const QByteArray& bytes : {png, png.left(png.size() / 2)}) {
        QMimeData data;
        data.setData(QStringLiteral("image/png"), bytes);
        PasteRules rules;
        rules.target = PasteTarget::Editor;
        QString refusal;
        EXPECT_EQ(pastedDocument(data, rules, &refusal), nullptr);
        EXPECT_EQ(refusal, QStringLiteral("the pasted picture: it has 12000 x 12000 pixels, more than a document's "
                                          "picture may have (16384 pixels a side, 67108864 pixels in all)"));
    }
}

// Picture files pasted together past a document's share: each goes in as
// the share leaves room for it when it comes, and the paste tells once how
// many were made smaller.
TEST(DocumentPictureReads, PicturesPastedPastTheShareAreToldOnce) {
    forgetPictureReads();
    QTemporaryDir dir;
    QList<QUrl> urls;
    for (int i = 0; i < 5; ++i) {
        const QString path = dir.filePath(QStringLiteral("photo%1.png").arg(i));
        ASSERT_TRUE(testsupport::writeFile(path, testsupport::blankPng(QSize(4096, 4096 - i))));
        urls << QUrl::fromLocalFile(path);
    }
    QMimeData data;
    data.setUrls(urls);
    PasteRules rules;
    rules.target = PasteTarget::Editor;
    QString refusal;
    const std::unique_ptr<TextDocument> pasted = pastedDocument(data, rules, &refusal);
    ASSERT_NE(pasted, nullptr) << refusal.toStdString();
    const std::vector<QString> names = pictureNames(*pasted);
    ASSERT_EQ(names.size(), 5u);
    const int smaller = int(std::count_if(names.begin(), names.end(), [&](const QString& n) {
        return pictureImage(pasted.get(), n).size() != pictureNaturalSize(pasted.get(), n);
    }));
    EXPECT_GE(smaller, 1);
    EXPECT_EQ(refusal.count(QStringLiteral("shown at reduced detail")), 1) << refusal.toStdString();
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("what was pasted: its pictures need more than the ")) &&
                refusal.endsWith(QStringLiteral("; %1 of them are shown at reduced detail").arg(smaller)))
        << refusal.toStdString();
}

namespace {

// A document holding the pictures as a read leaves them, each at its own
// size (without the reader's time: what is tested is what is held).
void holdAsRead(TextDocument& doc, const std::vector<QByteArray>& pictures) {
    setupDocument(&doc);
    QTextCursor c(&doc);
    for (const QByteArray& bytes : pictures) {
        QImage held(pictureExtent(bytes), QImage::Format_ARGB32);
        held.fill(Qt::black);
        QTextImageFormat f;
        f.setName(addPicture(&doc, bytes, held, held.size()));
        c.insertImage(f);
    }
}

}  // namespace

// All documents' pictures share one budget: three documents open at once
// hold no more than it, the third taking what the first two left (and
// saying so), and a document opened again holds the same pictures, not
// copies.
TEST(DocumentPictureReads, ThreeDocumentsOpenAtOnceStayWithinTheOneBudget) {
    forgetPictureReads();
    const qint64 before = HeldPictures::bytes();
    // Three pictures of some 64 MiB each a document, each its own.
    const auto photos = [](int document) {
        std::vector<QByteArray> out;
        for (int i = 0; i < 3; ++i) out.push_back(testsupport::blankPng(QSize(4096, 4096 - 3 * document - i)));
        return out;
    };
    TextDocument a, b, c;
    holdAsRead(a, photos(0));
    holdAsRead(b, photos(1));
    ASSERT_TRUE(readRtf(&c, rtfWith(photos(2))));
    ASSERT_TRUE(readPictures(&c));
    EXPECT_LE(HeldPictures::bytes(), kPictureBudget);
    EXPECT_EQ(heldBytes(a) + heldBytes(b) + heldBytes(c) + before, HeldPictures::bytes());
    EXPECT_GT(heldBytes(c), kPictureBudget / 4 * 9 / 10);  // what was left, nearly all of it
    EXPECT_EQ(pictureRefusals(&c, QStringLiteral("c.rtf")),
              QStringList{QStringLiteral("c.rtf: its pictures need more than the 128 MB left for them (all "
                                         "documents' pictures may take 512 MB together, one document's at most 256 "
                                         "MB); 3 of them are shown at reduced detail")});
    // The first one opened again (as the editor, a preview and a run each
    // open theirs) takes the pictures it holds, without a read.
    const qint64 held = HeldPictures::bytes();
    TextDocument again;
    ASSERT_TRUE(readRtf(&again, rtfWith(photos(0))));
    EXPECT_TRUE(picturesToRead(&again).empty());
    EXPECT_EQ(HeldPictures::bytes(), held);
    for (const QString& n : pictureNames(a)) {
        EXPECT_EQ(pictureImage(&again, n).size(), pictureNaturalSize(&a, n));
        EXPECT_EQ(pictureImage(&again, n).constBits(), pictureImage(&a, n).constBits());
    }
}

// What nothing holds any more stays for the next that asks, until its room
// is wanted: then it goes first.
TEST(DocumentPictureReads, PicturesNothingHoldsGoFirst) {
    forgetPictureReads();
    const QByteArray first = testsupport::blankPng(QSize(4096, 4096));
    const QString firstKey = pictureReadKey(pictureName(first), QSize(4096, 4096));
    {
        TextDocument gone;
        holdAsRead(gone, {first});
    }
    EXPECT_TRUE(HeldPictures::has(firstKey));
    EXPECT_EQ(HeldPictures::heldBytes() + (qint64(64) << 20), HeldPictures::bytes());
    // Seven documents of nearly 64 MiB each and that one fill the budget: an
    // eighth document read takes its room.
    std::vector<std::unique_ptr<TextDocument>> docs;
    for (int i = 0; i < 8; ++i) {
        docs.push_back(std::make_unique<TextDocument>());
        const QByteArray picture = testsupport::blankPng(QSize(4096, 4095 - i));
        if (i < 7) {
            holdAsRead(*docs.back(), {picture});
            EXPECT_TRUE(HeldPictures::has(firstKey));
            continue;
        }
        ASSERT_TRUE(readRtf(docs.back().get(), rtfWith({picture})));
        ASSERT_TRUE(readPictures(docs.back().get()));
    }
    EXPECT_LE(HeldPictures::bytes(), kPictureBudget);
    EXPECT_FALSE(HeldPictures::has(firstKey));
    for (const auto& doc : docs)
        for (const QString& n : pictureNames(*doc))
            EXPECT_EQ(pictureImage(doc.get(), n).size(), pictureNaturalSize(doc.get(), n));
}
