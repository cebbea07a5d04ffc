// deps: attributes render model_projectfile
// Text longer than a region can send, as the operator meets it: a document
// of what a region sends (64 Ki characters) and of the reading bound
// (richtext::kMaxOpenCharacters) opened in the text editor (read, laid out
// and shown) and Backspace typed at its end (the file saved, the region's
// preview laid out again from it, the editor laid out again); a subtitle of
// what a region sends (8 Ki) and of the bound shown in the subtitle page and
// Backspace typed into it (the preview drawn from the unsaved text); and Send
// refusing a document at the bound for its length. The bound is chosen
// where a key still takes well under a second. Lines of 40 Chinese
// characters in a 128 x 32 region.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

#include "attributes/DocEdit.h"
#include "attributes/attribute.h"
#include "model/Struct.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "platform/richtext/document.h"
#include "platform/richtext/files.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/text_limits.h"
#include "render/generation.h"
#include "render/region_preview.h"
#include "screen_bundles.h"
#include "workspace_doubles.h"

namespace {

// The region's one file: `characters` of text in lines of 40 (the line end
// counted), saved as `name` in the program folder.
QString write_text(const QString& name, qsizetype characters) {
    QTextDocument doc;
    richtext::setupDocument(&doc);
    const QString line = QString(40, QChar(u'字')) + QLatin1Char('\n');
    QString text = line.repeated(characters / line.size() + 1);
    text.truncate(characters);
    QTextCursor c(&doc);
    c.setCharFormat(richtext::normalTextFormat());
    c.insertText(text);
    const QString path = plat::programFile(name);
    return richtext::saveDocumentFile(&doc, path) ? path : QString();
}

// Backspace: the operator shortening the text (which the next run opens).
void type_key(QWidget* box) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &press);
    QCoreApplication::sendEvent(box, &release);
    QCoreApplication::processEvents();
}

// A screen with one region of the type holding the file; the services
// draw previews as the program does.
struct Setup {
    QTemporaryDir dir;
    RecordingNotifier notifier;
    render::preview_panel_standin standin;
    std::unique_ptr<render::region_preview> preview;
    window_struct* region = nullptr;

    Setup(int type, const char* name, qsizetype characters, QString* path) {
        plat::setProgramFolder(dir.path() + "/");
        reset_services();
        services().notifier = &notifier;
        screen_struct* screen = bench::fresh_screen(128, 32, 1, 0, 0);
        add_program(screen);
        add_window(screen, type);
        region = screen->play_list->current_program->current_region;
        region->Panel_Left = region->Panel_Top = 0;
        region->Panel_Width = 128;
        region->Panel_Height = 32;
        *path = write_text(QString::fromLatin1(name), characters);
        add_file(screen, *path);
        preview = std::make_unique<render::region_preview>(standin);
        render::install_region_preview(*preview);
    }
    ~Setup() {
        reset_services();
        destroy_media_edt();
        plat::setProgramFolder(QString());
    }
};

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
    QString path;
    Setup s(REGION_IMAGE_TEXT, "doc.rvt", state.range(0), &path);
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

// The panel as the previews' panel while it lives.
struct shown_panel {
    TForm3 panel;
    Setup* setup = nullptr;
    ~shown_panel() {
        if (setup) setup->preview->set_panel(setup->standin);
    }
};

void BM_SubtitleInItsPage(benchmark::State& state) {
    QString path;
    Setup s(REGION_SUBTITLE, "sub.rtf", state.range(0), &path);
    if (path.isEmpty()) return state.SkipWithError("subtitle not written");
    open_and_type<shown_panel>(
        state,
        [&](shown_panel& w) {
            w.setup = &s;
            s.preview->set_panel(w.panel);
            w.panel.page(4);
            w.panel.show();
        },
        [&](shown_panel& w) {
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
    QString path;
    Setup s(REGION_IMAGE_TEXT, "doc.rvt", richtext::kMaxOpenCharacters, &path);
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
