#pragma once
// The image/text page: the current region's files in a grid (a title row,
// one row per file, and one empty row that takes the right-click menu), the
// commands that add a new text document or an existing file, edit a document
// and delete a file, and the current file's effect, speed, stay and page.
//
// Filling the page writes nothing: the page spin takes its range before its
// value and a stored page beyond the count is only shown clamped. A refused
// file is reported with the model's reason. A file chosen with Open becomes
// the region's only once it reads as the region reads it (a document, a
// picture of a kind the region decodes); else it is named with the reason
// and not added. A picture is read in the picture reader while the window
// goes on (Open waits meanwhile), and added to the region it was chosen for
// once it read, if that region is still shown. Effect, speed and stay changes
// do not redraw the region; a page change does.
#include <memory>

#include <QString>

#include "attributes/attribute_page.h"
#include "attributes/doc_dialogs.h"

namespace Ui {
class ts_img_txt;
}
class QMenu;
class text_editor_port;
namespace plat {
class PictureJob;
}

class img_txt_page : public attribute_page {
    Q_OBJECT
public:
    explicit img_txt_page(TForm3& panel);
    ~img_txt_page() override;

    void load() override { load_file_grid(); }
    void form_show() override;
    void load_captions(const LanguageFile& lang) override;

    // Fills the grid and the file controls from the current region.
    void load_file_grid();
    // The preview counted a file's pages: its row and, for the current file,
    // the page field show the count.
    void show_page_count(const window_struct& region, int file_row, int page_count);

    // Tests replace the dialogs and the editor; by default the file dialog and
    // the text editor window of this run.
    file_chooser choose_file;
    void set_text_editor(text_editor_port* editor) { editor_ = editor; }

public slots:
    void strg1Click();
    void strg1DblClick();
    void strg1MouseDown(const QPoint& pos);
    void sbtn_new_txtClick();
    void sbtn_open_txtClick();
    void N2Click();
    void sbtn_editClick();
    void sbtn_delClick();
    void cbb_tjChange(int index);
    void cbb_speedChange(int index);
    void edt_stayChange();
    void edt_frameChange();
    void edt_framesChange();

private:
    void connect_controls();
    void set_cell(int row, int column, const QString& text);
    int file_row_count() const;
    void open_in_editor(const QString& path);
    void check_picture(const QString& path);
    void add_chosen(const QString& path, const QString& told = QString());
    void redraw_current_region();
    text_editor_port* editor() const;

    std::unique_ptr<Ui::ts_img_txt> ui;
    QMenu* pm_open = nullptr;
    text_editor_port* editor_ = nullptr;
    std::unique_ptr<plat::PictureJob> checking_;  // the picture chosen with Open, being read
    int grid_tag_ = 0;  // 1 while the grid is filled or a click is handled
};
