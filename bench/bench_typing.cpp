// deps: attributes render model_projectfile
// A key typed into long text, as the operator types it: into the text editor
// and the subtitle box as the program runs them (the region's preview drawn
// by the renderer), each beside a plain QTextEdit holding the same text in the
// same document, width and wrapping: 65,536 characters in one paragraph (one
// paste makes it), 262,144 (what the program opens, the keys typed reaching
// it) in lines of 40, and 262,144 in one paragraph. Counters, in
// milliseconds of the process's CPU time:
// - key_ms: a letter typed at the text's end with the repaint it makes, what
//   the operator waits for between two keys (the mean of the keys typed);
// - settle_ms: what follows once the typing pauses, once for all those keys
//   (the file saved, its pages counted, the preview drawn); the plain box has
//   none.
// Every key typed is checked to be in the box.
#include <QApplication>
#include <QKeyEvent>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <ctime>
#include <functional>
#include <optional>

#include "attributes/DocEdit.h"
#include "platform/richtext/text_limits.h"
#include "long_text_region.h"

namespace {

double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void type_letter(QWidget* box) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(box, &press);
    QCoreApplication::sendEvent(box, &release);
    QCoreApplication::processEvents();  // the repaint
}

struct text_shape {
    const char* name;
    qsizetype characters;
    QChar line_end;
    int keys;
};
const text_shape kShapes[] = {
    {"64Ki_one_paragraph", richtext::kMaxDocumentCharacters, QLatin1Char(' '), 32},
    {"256Ki_in_lines", richtext::kMaxOpenCharacters - 200, QLatin1Char('\n'), 200},
    {"256Ki_one_paragraph", richtext::kMaxOpenCharacters - 6, QLatin1Char(' '), 6},
};

// A box of the program's, open on the text.
struct program_box {
    QTextEdit* box = nullptr;
    std::function<void()> settle;
};

// The keys typed into `box`, or into a plain QTextEdit made like it when
// `plain`; then the pause's work.
void type_into(benchmark::State& state, const program_box& opened, bool plain, int keys) {
    if (!opened.box) return state.SkipWithError("not opened");
    QTextEdit* box = opened.box;
    std::optional<QTextEdit> beside;
    if (plain) {
        beside.emplace();
        beside->setDocument(opened.box->document()->clone(&*beside));
        beside->setLineWrapMode(opened.box->lineWrapMode());
        beside->setLineWrapColumnOrWidth(opened.box->lineWrapColumnOrWidth());
        beside->setFont(opened.box->font());
        beside->setPalette(opened.box->palette());
        beside->resize(opened.box->size());
        beside->show();
        box = &*beside;
    }
    box->moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();
    const qsizetype before = box->document()->characterCount();
    double key_ms = 0;
    for (auto _ : state) {
        const double start = cpu_ms();
        type_letter(box);
        key_ms += cpu_ms() - start;
    }
    if (box->document()->characterCount() != before + keys) return state.SkipWithError("a key was lost");
    state.counters["key_ms"] = key_ms / keys;
    if (plain) return;
    const double start = cpu_ms();
    opened.settle();
    state.counters["settle_ms"] = cpu_ms() - start;
}

void BM_KeyInTheEditor(benchmark::State& state, const text_shape& shape, bool plain) {
    bench::long_text_region s(REGION_IMAGE_TEXT, "doc.rvt", bench::long_text(shape.characters, shape.line_end));
    if (s.path.isEmpty()) return state.SkipWithError("document not written");
    TForm7 editor;
    editor.set_modal_loop(false);
    if (!editor.edit_document(s.path, 128 + 21)) return state.SkipWithError("refused");
    type_into(state, {editor.findChild<QTextEdit*>(QStringLiteral("rve1")), [&] { editor.flush_typing(); }}, plain,
              shape.keys);
}

void BM_KeyInTheSubtitleBox(benchmark::State& state, const text_shape& shape, bool plain) {
    bench::long_text_region s(REGION_SUBTITLE, "sub.rtf", bench::long_text(shape.characters, shape.line_end));
    if (s.path.isEmpty()) return state.SkipWithError("subtitle not written");
    bench::shown_subtitle_page page(s);
    page.panel.load_subtitle_editor(s.region);
    type_into(state,
              {page.panel.findChild<QTextEdit*>(QStringLiteral("redt_single")),
               [&] { page.panel.commit_pending_edits(); }},
              plain, shape.keys);
}

// By text, the program's box beside the plain one.
const bool registered = [] {
    using run = void (*)(benchmark::State&, const text_shape&, bool);
    const std::pair<const char*, run> boxes[] = {{"editor", BM_KeyInTheEditor}, {"subtitle", BM_KeyInTheSubtitleBox}};
    for (const text_shape& shape : kShapes)
        for (const auto& [name, fn] : boxes)
            for (const bool plain : {false, true}) {
                const std::string label =
                    std::string("BM_Key/") + shape.name + "/" + name + (plain ? "/plain_QTextEdit" : "/program");
                benchmark::RegisterBenchmark(label.c_str(), fn, shape, plain)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(shape.keys);
            }
    return true;
}();

}  // namespace
