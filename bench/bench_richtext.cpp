// deps: platform_richtext platform_gfx platform
// Lays out and draws 100 pages of mixed Chinese and Latin text in several
// fonts, sizes and colours, as the page renderer does for a text item; and
// reads a document of 20 pictures, each decoded by the picture reader.
#include "platform/gfx/canvas.h"
#include "platform/richtext/document.h"
#include "platform/richtext/paginator.h"
#include "platform/richtext/rtf.h"

#include <QBuffer>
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
        QTextDocument back;
        richtext::readRtf(&back, rtf);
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

}  // namespace
