#pragma once
// One page of the attribute panel and the table that makes the pages. A page
// is a .ui form plus a class that copies between its controls and the current
// program or region; adding a region page means one class and one row of the
// page table (attribute_pages.cpp).
//
// Every handler of a page follows one pattern: return while the panel loads
// (loading_flag 85), return unless the model holds what it edits (the
// editing_* accessors below give null then), write one field, redraw when the
// change shows on the canvas.
#include <QWidget>
#include <array>

class LanguageFile;
class TForm3;
struct screen_struct;
struct program_struct;
struct window_struct;

class attribute_page : public QWidget {
    Q_OBJECT
public:
    explicit attribute_page(TForm3& panel, QWidget* parent = nullptr);

    // Copies the current item into the controls; the caller holds the
    // loading guard. Writes nothing.
    virtual void load() {}
    // The panel is shown: (re)build the lists that depend on data.
    virtual void form_show() {}
    // A language was applied.
    virtual void load_captions(const LanguageFile&) {}
    // The panel lost activation or the selection moves on: save pending
    // edits that live outside the model (documents).
    virtual void commit() {}
    // The colour names of the current screen's colour mode.
    virtual void set_colour_lists(const QStringList&) {}

protected:
    TForm3& panel() const { return panel_; }
    bool loading() const;

private:
    TForm3& panel_;
};

// The model items a change may write, or null when the model lacks them:
// a current screen with a play list; a program of it; a region of that
// program. Nothing is logged: an edit without a target is simply dropped.
screen_struct* editing_screen();
program_struct* editing_program();
window_struct* editing_region();

// The pages of pgc1, in index order: the screen, the program, then one page
// per region type. `make` is null for a page not built yet (the panel then
// shows an empty page of that name).
struct page_row {
    int index;
    const char* name;
    const char16_t* caption;
    attribute_page* (*make)(TForm3& panel);
};
constexpr int kPageCount = 13;
const std::array<page_row, kPageCount>& page_table();
// The row of a region type by the screen tree's page table, or null.
const page_row* page_of_region(int type);
