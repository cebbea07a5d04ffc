// deps: platform_richtext platform_gfx platform platform_xls
// What an imported sheet costs the text editor by the amount of its text:
// the table made from the cells, laid out at the editor's width, saved and
// cut into pages at a region's size, as happens when the import ends. The
// text is spread over one cell, 100 x 10 cells, 100 x 100 cells or one long
// column of 10,000 (none at all shows what the cells cost alone); the
// import's limit on characters is chosen from these times.
#include "platform/richtext/document.h"
#include "platform/richtext/files.h"
#include "platform/richtext/paginator.h"
#include "platform/richtext/table_ops.h"
#include "platform/xls/sheet_reply.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

std::vector<QStringList> cells(int rows, int columns, qint64 characters) {
    const qint64 each = characters / (qint64(rows) * columns);
    const QString words = QStringLiteral("苹果 香蕉 Cherry 12.5 ");
    QString text;
    while (text.size() < each) text += words;
    text.truncate(each);
    return std::vector<QStringList>(size_t(rows), QStringList(columns, text));
}

// The whole cost, and each step's share as counters (ms an iteration).
void importCost(benchmark::State& state, int rows, int columns) {
    const auto texts = cells(rows, columns, state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.rvt"));
    double steps[4] = {};
    QElapsedTimer clock;
    const auto lap = [&](int step) { steps[step] += double(clock.nsecsElapsed()) / 1e6, clock.restart(); };
    for (auto _ : state) {
        clock.start();
        QTextDocument doc;
        richtext::setupDocument(&doc);
        QTextCursor cursor(&doc);
        richtext::insertTextTable(cursor, texts, columns, -100);
        lap(0);
        doc.setTextWidth(600);
        benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
        lap(1);
        richtext::saveDocumentFile(&doc, path);
        lap(2);
        richtext::Paginator pages(&doc, 128);
        benchmark::DoNotOptimize(pages.paginate(32));
        lap(3);
    }
    const char* names[] = {"insert_ms", "layout_ms", "save_ms", "pages_ms"};
    for (int i = 0; i < 4; ++i) state.counters[names[i]] = steps[i] / double(state.iterations());
}

void BM_SheetTextInOneCell(benchmark::State& state) { importCost(state, 1, 1); }
void BM_SheetTextIn100x10Cells(benchmark::State& state) { importCost(state, 100, 10); }
void BM_SheetTextIn100x100Cells(benchmark::State& state) { importCost(state, 100, 100); }
void BM_SheetTextIn10000Rows(benchmark::State& state) { importCost(state, 10'000, 1); }

#define SHEET_SIZES ->Arg(0)->Arg(50'000)->Arg(100'000)->Arg(xls::kMaxSheetCharacters)->Arg(400'000)
BENCHMARK(BM_SheetTextInOneCell) SHEET_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetTextIn100x10Cells) SHEET_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetTextIn100x100Cells) SHEET_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetTextIn10000Rows) SHEET_SIZES->Unit(benchmark::kMillisecond);

}  // namespace
