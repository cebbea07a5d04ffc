// deps: platform_richtext platform_gfx platform
// Table work in the text editor: a 100 x 10 table filled with texts (the
// spreadsheet import), and one command over all of its cells.
#include "platform/richtext/document.h"
#include "platform/richtext/table_ops.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <benchmark/benchmark.h>

namespace {

// Builds the cell texts as one list per row, each cell holding its own row and column numbers (row
// 3, column 7 gives a text ending "3-7"), so that no two cells are alike.
std::vector<QStringList> texts(int rows, int columns) {
    std::vector<QStringList> out;
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c) row << QStringLiteral("单元格 %1-%2").arg(r).arg(c);
        out.push_back(row);
    }
    return out;
}

// The texts are built once, outside the loop; each iteration makes a fresh document, so the time
// covers setting it up as well as inserting the table.
void BM_Fill100x10Table(benchmark::State& state) {
    const auto cells = texts(100, 10);
    for (auto _ : state) {
        QTextDocument doc;
        richtext::setupDocument(&doc);
        QTextCursor cursor(&doc);
        benchmark::DoNotOptimize(richtext::insertTextTable(cursor, cells, 10, -100));
    }
}
BENCHMARK(BM_Fill100x10Table)->Unit(benchmark::kMillisecond);

// The document, table and cell selection are made once, so only the command is timed.
void BM_BorderColourOfAll1000Cells(benchmark::State& state) {
    QTextDocument doc;
    richtext::setupDocument(&doc);
    QTextCursor cursor(&doc);
    QTextTable* t = richtext::insertTextTable(cursor, texts(100, 10), 10, -100);
    richtext::selectCells(cursor, t, richtext::CellRange{0, 0, 100, 10});
    richtext::TableCommandArgs args;
    for (auto _ : state) {
        // The XOR flips the colour between two values on alternate iterations, so each command
        // sets a colour that differs from the borders' current one.
        args.borderColour ^= 0x00FF00;
        benchmark::DoNotOptimize(richtext::runTableCommand(cursor, richtext::BorderColour, args));
    }
}
BENCHMARK(BM_BorderColourOfAll1000Cells)->Unit(benchmark::kMillisecond);

}  // namespace
