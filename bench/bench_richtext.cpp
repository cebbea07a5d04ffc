// deps: platform_richtext platform_gfx platform ZLIB::ZLIB
// Lays out and draws 100 pages of mixed Chinese and Latin text in several
// fonts, sizes and colours, as the page renderer does for a text item; and
// reads documents of large pictures, each decoded by the picture reader.
#include "platform/gfx/canvas.h"
#include "platform/richtext/document.h"
#include "platform/richtext/paginator.h"
#include "platform/richtext/picture_reading.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/rvt.h"

#include "genuine_deflated.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QProcess>
#include <QFile>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 128, kHeight = 32;

// Enough paragraphs for 100 pages of 128 x 32 (two 16-pixel lines a page).
void fill(QTextDocument* doc) {
    richtext::setupDocument(doc);
    QTextCursor c(doc);
    const QString words[] = {QStringLiteral("欢迎光临本店"), QStringLiteral("Hello LED"), QStringLiteral("今日特价"),
                             QStringLiteral("12:30"), QStringLiteral("显示屏")};
    const plat::WinColor colours[] = {0x0000FF, 0x00FF00, 0x00FFFF};
    for (int p = 0; p < 100; ++p) {
        if (p) c.insertBlock();
        for (int k = 0; k < 3; ++k) {
            QTextCharFormat f;
            f.setFontFamilies({k == 1 ? QStringLiteral("Arial") : QStringLiteral("宋体")});
            f.setFontPointSize(k == 2 ? 9 : 12);
            f.setForeground(plat::toQColor(colours[(p + k) % 3]));
            if (k == 1) f.setFontWeight(QFont::Bold);
            c.insertText(words[(p + k) % 5], f);
        }
    }
}

void BM_LayOutAndDraw100Pages(benchmark::State& state) {
    int pages = 0;
    for (auto _ : state) {
        QTextDocument doc;
        fill(&doc);
        richtext::Paginator p(&doc, kWidth);
        pages = p.paginate(kHeight);
        gfx::Bitmap page(kWidth, kHeight);
        for (int i = 0; i < pages && i < 100; ++i) {
            page.fill(0);
            p.drawPage(i, page);
        }
        benchmark::DoNotOptimize(page.scanLine(0));
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_LayOutAndDraw100Pages)->Unit(benchmark::kMillisecond);

void BM_RtfRoundTrip(benchmark::State& state) {
    QTextDocument doc;
    fill(&doc);
    for (auto _ : state) {
        QTextDocument back;
        richtext::readRtf(&back, richtext::writeRtf(&doc));
        benchmark::DoNotOptimize(back.characterCount());
    }
}
BENCHMARK(BM_RtfRoundTrip)->Unit(benchmark::kMillisecond);

void BM_ReadRtfOf20Pictures(benchmark::State& state) {
    QTextDocument doc;
    richtext::setupDocument(&doc);
    QTextCursor c(&doc);
    for (int i = 0; i < 20; ++i) {
        QImage img(120, 40, QImage::Format_RGB32);
        img.fill(qRgb(i * 12, 255 - i * 12, 90));
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        richtext::insertPicture(c, png);
    }
    const QByteArray rtf = richtext::writeRtf(&doc);
    for (auto _ : state) {
        richtext::forgetPictureReads();
        QTextDocument back;
        richtext::readRtf(&back, rtf);
        richtext::readPictures(&back);
        benchmark::DoNotOptimize(back.characterCount());
    }
}
BENCHMARK(BM_ReadRtfOf20Pictures)->Unit(benchmark::kMillisecond);

// The editor's table of 100 rows and 10 columns with text in every cell,
// written as RTF, read back and laid out: each step once per document, not
// once per cell.
void BM_TableInsertRtfAndLayOut(benchmark::State& state) {
    int pages = 0;
    for (auto _ : state) {
        QTextDocument doc;
        richtext::setupDocument(&doc);
        QTextCursor c(&doc);
        QTextTable* t = richtext::insertEditorTable(c, 100, 10, -100);
        c.beginEditBlock();  // as the spreadsheet import fills a table
        for (int r = 0; r < t->rows(); ++r)
            for (int k = 0; k < t->columns(); ++k)
                t->cellAt(r, k).firstCursorPosition().insertText(QStringLiteral("表"));
        c.endEditBlock();
        QTextDocument back;
        richtext::readRtf(&back, richtext::writeRtf(&doc));
        richtext::Paginator p(&back, kWidth);
        pages = p.paginate(kHeight);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_TableInsertRtfAndLayOut)->Unit(benchmark::kMillisecond);

// An RTF of `pictures` pictures of 4000 x 4000 (PNG, each its own pattern,
// `seed` telling the documents apart) at `path`; false when it cannot be written.
bool writePhotos(const QString& path, int pictures, int seed, qint64* pictureBytes) {
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < pictures; ++i) {
        QImage img(4000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                row[x] = qRgb((x / 16 + i * 13 + seed * 71) & 255, (y / 16) & 255, (x ^ y) & 0xF0);
        }
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        *pictureBytes += png.size();
        rtf += "{\\pict\\pngblip\\picw4000\\pich4000 " + png.toHex() + "}";
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(rtf + "\\par}") >= 0;
}

// The documents read as a run writing play files reads them, all kept open
// at once, in a process of their own (document_probe): their pictures read,
// laid out in 256 x 128 pages, every page drawn. Reports the program's peak
// over what it held at start (all documents' pictures kept within the one
// budget), what the budget holds at the end, and the picture reader
// children's peak.
void probeDocuments(benchmark::State& state, const QStringList& paths, qint64 pictureBytes) {
    for (auto _ : state) {
        QProcess probe;
        probe.start(QStringLiteral(LED_DOCUMENT_PROBE), paths);
        if (!probe.waitForFinished(600000) || probe.exitCode() != 0) {
            const std::string why = QStringLiteral("the probe failed (%1): %2")
                                        .arg(probe.exitCode())
                                        .arg(QString::fromLocal8Bit(probe.readAllStandardError()).trimmed())
                                        .toStdString();
            return state.SkipWithError(why.c_str());
        }
        const QStringList f = QString::fromLatin1(probe.readAllStandardOutput()).split(' ');
        state.SetIterationTime(f.value(0).toDouble());
        state.counters["pictures_MB"] = double(pictureBytes) / (1 << 20);
        state.counters["program_peak_over_start_MB"] = (f.value(2).toDouble() - f.value(1).toDouble()) / 1024;
        state.counters["pages"] = f.value(3).toDouble();
        state.counters["reader_peak_MB"] = f.value(4).toDouble() / 1024;
        state.counters["reader_cpu_s"] = f.value(5).toDouble();
        state.counters["budget_held_MB"] = f.value(6).toDouble() / 1024;
    }
}

// One document of 16 pictures of 4000 x 4000.
void BM_DocumentOf16PicturesOf4000Square(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photos.rtf"));
    qint64 bytes = 0;
    if (!writePhotos(path, 16, 0, &bytes)) return state.SkipWithError("no file");
    probeDocuments(state, {path}, bytes);
}
BENCHMARK(BM_DocumentOf16PicturesOf4000Square)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// Three documents of 4 pictures of 4000 x 4000 each (244 MB decoded a
// document) open at once; then the first, the second and the first again
// (as the editor, a region preview and a run hold theirs), which holds the
// first document's pictures once.
void BM_ThreeDocumentsOpenAtOnce(benchmark::State& state) {
    QTemporaryDir dir;
    QStringList paths;
    qint64 bytes = 0;
    const bool again = state.range(0) == 1;
    for (int d = 0; d < (again ? 2 : 3); ++d) {
        paths << dir.filePath(QStringLiteral("photos%1.rtf").arg(d));
        if (!writePhotos(paths.back(), 4, d, &bytes)) return state.SkipWithError("no file");
    }
    if (again) paths << paths[0];
    probeDocuments(state, paths, bytes);
}
BENCHMARK(BM_ThreeDocumentsOpenAtOnce)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// 10 scans of 6000 x 6000 in colour, each a TIFF in deflated strips (a
// page's smooth tones, so that the document is some hundreds of megabytes,
// not gigabytes), in an editor document (which keeps them as they came).
void BM_DocumentOf10TiffsOf6000Square(benchmark::State& state) {
    QTemporaryDir dir;
    QTextDocument doc;
    richtext::setupDocument(&doc);
    QTextCursor cursor(&doc);
    qint64 pictureBytes = 0;
    for (int i = 0; i < 10; ++i) {
        const QByteArray tiff = genuine::tiff({{6000, 6000, 3, 8, [i](int y, uchar* row) {
                                                   for (int x = 0; x < 6000; ++x)
                                                       for (int c = 0; c < 3; ++c)
                                                           row[x * 3 + c] = uchar((x / 24 + y / 40 + 50 * c + 9 * i +
                                                                                   ((x * 7 + y * 3) % 29 == 0 ? 90 : 0)) &
                                                                                  255);
                                               }}});
        pictureBytes += tiff.size();
        QTextImageFormat f;
        f.setName(richtext::addPendingPicture(&doc, tiff, QSize(6000, 6000)));
        cursor.insertImage(f);
    }
    const QString path = dir.filePath(QStringLiteral("scans.rvt"));
    if (!richtext::saveRvtFile(&doc, path)) return state.SkipWithError("no file");
    probeDocuments(state, {path}, pictureBytes);
}
BENCHMARK(BM_DocumentOf10TiffsOf6000Square)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
