// deps: attributes render model_projectfile
// Text longer than a region can send, as the operator meets it: a document
// of what a region sends (64 Ki characters) and of the reading bound
// (richtext::kMaxOpenCharacters) opened in the text editor (read, laid out
// and shown) and Backspace typed at its end (the editor laid out again; the
// save and the preview follow the pause, bench_typing); a subtitle of what a
// region sends (8 Ki) and of the bound shown in the subtitle page and
// Backspace typed into it; and Send refusing a document at the bound for its
// length. Lines of 40 Chinese characters in a 128 x 32 region.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <functional>
#include <optional>

#include "attributes/DocEdit.h"
#include "platform/richtext/text_limits.h"
#include "render/generation.h"
#include "long_text_region.h"

namespace {

using bench::long_text_region;

// Backspace: the operator shortening the text (which the next run opens).
void type_key(QWidget* box) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &press);
    QCoreApplication::sendEvent(box, &release);
    QCoreApplication::processEvents();
}

// Each run: `made` makes the window (untimed), `open` opens the text in it
// and gives the box it shows it in, timed with the events that follow; then
// Backspace typed at the text's end, timed. Their means are the counters.
template <typename Window>
void open_and_type(benchmark::State& state, const std::function<void(Window&)>& made,
                   const std::function<QTextEdit*(Window&)>& open) {
    QElapsedTimer clock;
    double open_ms = 0, key_ms = 0, runs = 0;
    for (auto _ : state) {
        Window window;
        made(window);
        clock.start();
        QTextEdit* box = open(window);
        if (!box) return state.SkipWithError("refused");
        QCoreApplication::processEvents();
        open_ms += clock.nsecsElapsed() / 1e6;
        box->moveCursor(QTextCursor::End);
        clock.start();
        type_key(box);
        key_ms += clock.nsecsElapsed() / 1e6;
        ++runs;
    }
    state.counters["open_ms"] = open_ms / runs;
    state.counters["key_ms"] = key_ms / runs;
}

void BM_DocumentInTheEditor(benchmark::State& state) {
    long_text_region s(REGION_IMAGE_TEXT, "doc.rvt", bench::long_text(state.range(0)));
    const QString path = s.path;
    if (path.isEmpty()) return state.SkipWithError("document not written");
    open_and_type<TForm7>(
        state, [](TForm7& editor) { editor.set_modal_loop(false); },
        [&](TForm7& editor) {
            return editor.edit_document(path, 128 + 21) ? editor.findChild<QTextEdit*>(QStringLiteral("rve1"))
                                                        : nullptr;
        });
}
BENCHMARK(BM_DocumentInTheEditor)
    ->ArgName("characters")
    ->Arg(richtext::kMaxDocumentCharacters)
    ->Arg(richtext::kMaxOpenCharacters)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_SubtitleInItsPage(benchmark::State& state) {
    long_text_region s(REGION_SUBTITLE, "sub.rtf", bench::long_text(state.range(0)));
    if (s.path.isEmpty()) return state.SkipWithError("subtitle not written");
    open_and_type<std::optional<bench::shown_subtitle_page>>(
        state, [&](std::optional<bench::shown_subtitle_page>& w) { w.emplace(s); },
        [&](std::optional<bench::shown_subtitle_page>& o) {
            bench::shown_subtitle_page& w = *o;
            w.panel.load_subtitle_editor(s.region);
            return w.panel.findChild<QTextEdit*>(QStringLiteral("redt_single"));
        });
}
BENCHMARK(BM_SubtitleInItsPage)
    ->ArgName("characters")
    ->Arg(richtext::kMaxSubtitleCharacters)
    ->Arg(richtext::kMaxOpenCharacters)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Send of a document at the reading bound: refused once its characters are
// counted, nothing drawn.
void BM_SendRefusesTheLongDocument(benchmark::State& state) {
    long_text_region s(REGION_IMAGE_TEXT, "doc.rvt", bench::long_text(richtext::kMaxOpenCharacters));
    const QString path = s.path;
    if (path.isEmpty()) return state.SkipWithError("document not written");
    for (auto _ : state) {
        QList<render::bundle_row> rows;
        s.notifier.boxes.clear();
        if (render::write_screen_bundles(*current_screen(), &rows)) state.SkipWithError("sent");
        if (s.notifier.boxes.size() != 1 || !s.notifier.boxes[0].contains(path))
            state.SkipWithError(("not refused for its length: " + s.notifier.boxes.join('|')).toStdString().c_str());
    }
}
BENCHMARK(BM_SendRefusesTheLongDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
