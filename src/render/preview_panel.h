#pragma once
// What the region preview needs of the attribute panel, and nothing more:
// its loading guard, where it shows a file's page count (the file grid's row
// of that file and the page field), and the subtitle editor's text while it
// holds edits not yet saved to their file. The attribute panel implements it;
// until it does, preview_panel_standin stands in (no guard, nothing shown,
// no unsaved text).
#include <QString>

class QTextDocument;
struct window_struct;

namespace render {

class preview_panel {
public:
    virtual ~preview_panel() = default;

    // 85 while the panel fills its controls from the model.
    virtual int loading_flag() const = 0;

    // A page count worked out for the region's current file: row `file_row`
    // (the file's index + 1) of the file grid and the page field show it.
    // Called for whatever region is drawn, not only the current one.
    virtual void show_page_count(const window_struct& region, int file_row, int page_count) = 0;

    // The subtitle editor's document when it holds unsaved edits of the file
    // at `path` (compared exactly); null otherwise. The preview only reads it.
    virtual const QTextDocument* unsaved_subtitle(const QString& path) const = 0;
};

class preview_panel_standin : public preview_panel {
public:
    int loading_flag() const override { return 0; }
    void show_page_count(const window_struct&, int, int) override {}
    const QTextDocument* unsaved_subtitle(const QString&) const override { return nullptr; }
};

}  // namespace render
