#pragma once
// The attribute panel TForm3: the settings of whatever the screen tree has
// selected (a screen, a program, or a region of one of eleven kinds), one
// page each, written straight into the model as the operator edits them.
//
// The frame holds the name and geometry fields, the page stack (pages are
// chosen by code only), the region border strip and the resize timer. While
// code fills controls from the model the loading flag is 85 and no handler
// writes; the screen tree holds it around every fill it makes.
//
// Limits: x and y 0 to 4095, width 1 to 4096, height 1 to 512 (a zero-size
// region cannot be played); a geometry value that would put the region past
// the screen's right or bottom edge is replaced by the largest that fits.
//
// The glyph data fields' current values are render's one shared table
// (render/field_values.h), not the panel's.
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "attributes/attribute_canvas.h"
#include "attributes/attribute_page.h"
#include "render/preview_panel.h"
#include "workspace/attribute_port.h"

namespace Ui {
class TForm3;
}
class LanguageFile;
class QComboBox;
class deferred_work;
class QSpinBox;
struct frame_controls;

constexpr int kLoading = 85;

class TForm3 : public QWidget, public AttributePanelPort, public render::preview_panel {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    // --- What the main window does with the panel.
    // The width and height spins show the screen's size; nothing is stored,
    // whatever region is current.
    void show_screen_size(int width, int height) override;
    // A number still being typed counts as if its box had been left, and
    // every page saves its edits kept outside the model (documents).
    void commit_pending_edits() override;

    // The loading guard (the tree's, the canvas's and the previews').
    int loading_flag() const override { return loading_flag_; }
    void set_loading_flag(int value) override { loading_flag_ = value; }

    // --- What the region previews ask of the panel. The image/text page's
    // grid shows page counts. The subtitle page's editor offers its document
    // while it holds unsaved edits of `path`.
    void show_page_count(const window_struct& region, int file_row, int page_count) override;
    const QTextDocument* unsaved_subtitle(const QString& path) const override;

    void set_canvas(attribute_canvas* canvas) { canvas_ = canvas; }
    attribute_canvas* canvas() const { return canvas_; }

    // --- What the screen tree and the canvas do with the panel.
    // The selected node's text, shown without being written back.
    void show_item_name(const QString& text) override;
    void set_geometry_edits_enabled(bool enabled) override;
    // Set while the loading flag is 85 a spin only shows the value;
    // otherwise its handler runs as for the operator's edit (limit, store,
    // move), also when the spin already showed the value.
    void set_geometry_spin(geometry_field field, int value) override;
    int geometry_spin(geometry_field field) const override;
    // The canvas stored a geometry itself: no redraw is pending.
    void stop_key_timer() override;
    // The same as commit_pending_edits.
    void commit_subtitle_editor() override;
    // The subtitle page's editor takes the region's first document (its own
    // pending edits saved first).
    void load_subtitle_editor(const window_struct* region) override;
    // Page `index` of the page table; the program page is switched with the
    // page control's Tag at 1 so that no play-mode handler runs meanwhile.
    void show_page(int index) override;
    int page_index() const;
    // The region border strip, shown for a region node only.
    void show_region_border_group(bool shown) override;
    // Enables or disables the program border group.
    void set_program_border_group_enabled(bool enabled) override;
    // Column 1 of the screen summary from row 0, one row per text (at most
    // 4); rows not given keep their text.
    void fill_screen_summary(const QStringList& rows) override;
    QString screen_summary(int row) const;
    // Fills the program page from the program (the current one), border
    // included, and places the canvas's content area for its border.
    void fill_program_page(program_struct* program) override;
    // Fills the region border strip from the region (the current one).
    void load_region_border(window_struct* region) override;
    void load_window_frame();
    // The image/text page's grid and file controls, from the current region
    // (after the text editor renamed or saved a document).
    void load_file_grid();
    // Shows the page of a region type and runs its loader; a type outside
    // the table changes nothing.
    void load_region_page(int type) override;

    // --- What the screen capability refresh does with the panel.
    // Every colour list of the panel and its pages, items replaced; a list
    // keeps its selected position while the new list has it.
    void set_colour_lists(const QStringList& names) override;
    // The program border's two-colour choice.
    void set_rb_frame_db_enabled(bool enabled) override;

    // Page `index`, made on first use: the screen page is made with the
    // panel, a region kind's page when something first needs it
    // (shown, filled, asked by another window). A page made late takes the
    // panel's colour lists and the captions of the language in use.
    attribute_page* page(int index);
    // 1 while the program page is being switched to.
    int pgc1_tag() const { return pgc1_tag_; }

    // Region border: enables the controls of a kind (2 two-colour, else
    // single-colour); two-colour stays off on a single-colour screen.
    void show_window_frame_controls(int kind);

    // The caption loader: texts of the language file in use.
    void load_captions();

public slots:
    void edt_win_xChange();
    void edt_win_yChange();
    void edt_win_wChange();
    void edt_win_hChange();
    void edt_win_nameChange();
    void tmr_keyTimer();
    void btn_settingClick();
    void FormShow();
    void FormDeactivate();

    void chk_win_frameClick();
    void rb_win_frame_singleClick();
    void rb_win_frame_dbClick();
    void cbb_win_frame_singleChange();
    void cbb_win_frame_dbChange();
    void cbb_win_frame_colorChange();
    void cbb_win_frame_actionChange();
    void cbb_win_frame_speedChange();

signals:
    // The screen-parameter command (the same as its menu item).
    void screen_parameters_requested();

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void FormCreate();
    void connect_frame();
    // Geometry change of one axis: correct against the screen, store, move.
    void geometry_changed(geometry_field field);
    // A region border style was chosen or applied: build its pattern.
    void window_frame_style_changed(QComboBox* combo, int kind);
    void window_frame_kind_clicked(int kind);
    frame_controls window_frame() const;
    QSpinBox* geometry_spin_box(geometry_field field) const;
    // Makes page `index`; one made after the panel catches up with what the
    // panel was told meanwhile.
    void make_page(int index);
    // The pages made so far.
    std::vector<attribute_page*> made_pages() const;

    std::unique_ptr<Ui::TForm3> ui;
    QTimer* tmr_key = nullptr;
    std::array<attribute_page*, kPageCount> pages_{};
    std::array<deferred_work*, kPageCount> make_pages_{};
    bool created_ = false;  // the panel is made: a page made now is late
    QStringList colour_names_;  // the last colour lists set
    bool colour_names_set_ = false;
    bool shown_ = false;
    attribute_canvas* canvas_ = nullptr;
    int loading_flag_ = 0;
    int name_tag_ = 0;    // 1 while code sets the name edit
    int pgc1_tag_ = 0;    // 1 while the program page is switched to
    int node_level_ = 0;  // 0 screen, 1 program, 2 region: the page last shown
};

// Sets the loading flag to 85 for its lifetime and puts back what was there.
class loading_scope {
public:
    explicit loading_scope(TForm3& panel) : panel_(panel), previous_(panel.loading_flag()) {
        panel.set_loading_flag(kLoading);
    }
    ~loading_scope() { panel_.set_loading_flag(previous_); }
    loading_scope(const loading_scope&) = delete;
    loading_scope& operator=(const loading_scope&) = delete;

private:
    TForm3& panel_;
    int previous_;
};

extern TForm3* Form3;
