#pragma once
// The text editor TForm7 ("文本编辑"): writes and formats the document of the
// current region's current file (".rvt" our own format, ".rtf" RTF). The
// operator's edits are saved to that file and the region's preview redrawn
// (its pages counted) once the typing pauses (typing_follow.h), and at once
// when the focus leaves the document, the editor closes (a stop signal closes
// it too), another document is taken in, the document is saved elsewhere or
// the page shown changes, and when the main window's commands read the files
// (flush_typing); loading, clearing and other changes made by code save
// nothing, so opening one document after another never writes one over the
// other. A save that fails is logged in red and the document stays marked
// changed, to be saved again on the next edit or on closing; its text is kept
// among the unsaved documents, and opening the file again shows that text.
// "Save" (as) moves the document to a chosen ".rvt" name; the file node and
// the path field follow only once the save succeeded and the name fits the
// node (at most 199 bytes in the system code page), else the editor says why.
//
// Formats apply to the selection without moving the focus, so keys typed
// into a box stay in it; a typed size counts once complete (Enter, leaving
// the box), the arrows and the left Ctrl + wheel (the right Ctrl and the left
// Alt up) at once.
//
// The vertical layout and the page shown belong to the file node and are
// written on the operator's choice only; the page box reaches as far as the
// page count the last redraw stored. The editor's captions are never
// translated; what it tells is in the windows' language.
// Tables: btn_table and the menus insert a table from TNewTable; the table
// tool bar and menu run the table commands by their tags (one undo step
// each, saved like typing); "导入Xls表格" inserts a sheet read by
// TImportXlsFrm. The table controls are enabled as the caret's table cells
// allow; a mouse release also shows the cells' alignment and border colour.
// The document never grows past what the program opens again
// (kMaxOpenCharacters): a table, a table command, a line or a picture that
// would take it there is undone and refused, as a key is (text_box); a file
// inserted or a sheet imported stops at what a region sends, as a paste does.
#include <QDialog>
#include <QTextBlockFormat>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "attributes/doc_dialogs.h"
#include "attributes/text_editor_port.h"
#include "link/screen_ui.h"
#include "model/save_failure.h"
#include "platform/colour.h"
#include "platform/richtext/picture_reading.h"
#include "platform/richtext/table_ops.h"

namespace Ui {
class TForm7;
}
class QAction;
class QMenu;
class QMenuBar;
class QTextCharFormat;
class QTextCursor;
class deferred_work;
class typing_follow;
struct file_struct;

class TForm7 : public QDialog, public text_editor_port, public text_editor_colour_sink {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);
    ~TForm7() override;

    bool edit_document(const QString& path, int text_width) override;
    void set_colour_lists(const QStringList& items) override;

    // Tests run the editor without a modal loop: edit_document shows it and
    // returns at once.
    void set_modal_loop(bool on) { modal_loop_ = on; }
    file_chooser choose_file;
    // Tests answer the table dialogs and the split-count query in place of
    // the operator; empty: the modal dialog, the input query.
    std::function<void(QDialog*)> run_dialog;
    std::function<bool(const QString& caption, const QString& prompt, QString* text)> ask_text;

    QString document_path() const;
    bool doc_changed() const { return doc_changed_; }
    // Saves and draws what was typed and not saved yet.
    void flush_typing();

public slots:
    void btn_newClick();
    void btn_openClick();
    void btn_saveClick();
    void btn_bClick();
    void btn_alignClick();
    void cbb_font_nameChange(int index);
    void edt_font_sizeChange();
    void cbb_colorChange(int index);
    void edt_lpChange();
    void cbb_txt_vChange(int index);
    void edt_frameChange();
    void N_pictureClick();
    void N_lineClick();
    void rve1Change();
    void rve1CurTextStyleChanged();
    void rve1CurParaStyleChanged();
    void FormShow();
    // Tables.
    void btn_tableClick();
    void table_commandClick();
    void cbb_table_colorChange(int index);
    void chk_table_colorClick();
    void N_import_xlsClick();
    void rve1RVMouseUp();

    // Whether the document's pictures are being read.
    bool reading_pictures() const { return picture_reads_ != nullptr; }

signals:
    // The current file node's path changed (the file grid shows it).
    void file_node_changed();

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormCreate();
    // The document's fonts and formats, set as the editor is first shown or
    // given a document (prepare_document_).
    void prepare_document();
    void connect_controls();
    void build_menu();
    // Saves by the path's extension; false (logged, shown once) when the write failed.
    bool save_by_extension();
    // Runs an edit of the operator's at the caret as one undo step, saved and
    // drawn once as typing is. An edit that takes the document past `limit`
    // characters (growing it) is undone before anything is saved, and *error
    // gives the limit; else *error is what the edit said.
    bool edit_within(qsizetype limit, const std::function<bool(QTextCursor&, QString*)>& edit, QString* error);
    void FormCloseQuery();
    // Draws the region's preview (saving pending typing first) and follows
    // its page count.
    void redraw();
    void apply_char_format(const QTextCharFormat& format);
    // ud_frame reaches the file node's page count, which the preview stores.
    void follow_page_count();
    void apply_block_format(int code);
    plat::WinColor colour_of_item(int index) const;
    void build_table_menu(QMenu* table);
    void connect_table_controls();
    void run_modal(QDialog* dialog);
    void table_command(int tag);
    bool ask_split_count(int tag, richtext::TableCommandArgs* args);
    plat::WinColor table_border_colour() const;
    QWidget* table_button(int tag) const;
    QAction* table_action(int tag) const;
    void enable_table_controls();
    // Reads the document's pictures not read yet while the window goes on,
    // each shown as it comes; those that cannot be read, and the budget's
    // making pictures smaller, are told once they are all over: for each
    // file read in (`document` the last) not told yet, by its own name.
    void read_pictures(const QString& document);

    std::unique_ptr<Ui::TForm7> ui;
    std::unique_ptr<richtext::PictureReads> picture_reads_;
    std::map<int, QString> intake_names_;  // the files read in, by their read-in
    int told_intake_ = 0;                  // the last read-in told
    QMenuBar* mm = nullptr;
    deferred_work* prepare_document_ = nullptr;
    typing_follow* typing_ = nullptr;
    int loading_flag_ = 0;
    int code_edit_ = 0;  // > 0 while code changes the document
    bool style_sync_flag_ = false;
    bool doc_changed_ = false;
    bool modal_loop_ = true;
    QString pending_font_name_;
    int pending_font_size_ = 12;
    plat::WinColor pending_text_color_ = 0x0000FF;
    int table_color_guard_ = 0;  // 85 while the table colour controls are set by code
    int split_cols_ = 0;
    int split_rows_ = 0;
    QAction* split_menu_ = nullptr;  // "拆分单元格&"
    save_failure_notice save_failure_;
    // What the paragraph and table controls show (they follow the caret).
    std::optional<QTextBlockFormat> shown_paragraph_;
    std::optional<richtext::TableUiState> shown_table_state_;
};

extern TForm7* Form7;
