#pragma once
// The subtitle page: the region's document edited in place (font, size,
// colour, bold, italic, underline of the selection) and how its file plays
// (effect, speed, entry stay, alignment, rotation), plus Open to take another
// file.
//
// The editor remembers the path it loaded and keeps an edited flag (85
// edited, 0 saved). Only the operator's changes set it: loads and clears made
// here never do, so a document nobody changed is never written. The preview
// follows the typing once it pauses (typing_follow.h), and pending edits are
// then saved as RTF, whatever the file's extension; both happen at once on
// leaving the editor and whenever the panel commits (before every command
// that reads the files, another region, a stop signal). They are saved only
// into a file that read as a subtitle document (or none at all): one that
// did not leaves the box read-only. A file that vanished meanwhile is written
// anew; when that fails the loss is logged, the flag stays set and the text
// is kept among the unsaved documents, from which the editor loads it again.
//
// The format boxes follow the caret when the document is loaded, after every
// change and on every mouse press; text outside the palette row gives the
// typing attributes (or the selection) the first palette colour, so what is
// typed is never drawn black. A typed size counts once complete and is
// brought into 1..256.
//
// The loader makes the region's first document ("doc/Subtitle_<p>_<n>.rtf")
// when it has none, never over an existing file and never while a project is
// being read.
#include <QString>
#include <QTextCharFormat>
#include <functional>
#include <memory>

#include "attributes/attribute_page.h"
#include "model/save_failure.h"

namespace Ui {
class ts_single;
}
class QTextDocument;
class QMenu;
class QToolButton;
class typing_follow;
struct file_struct;

class subtitle_page : public attribute_page {
    Q_OBJECT
public:
    explicit subtitle_page(TForm3& panel);
    ~subtitle_page() override;

    void load() override;
    void form_show() override;
    void commit() override;
    void load_captions(const LanguageFile& lang) override;
    void set_colour_lists(const QStringList& names) override;

    // Loads a region's first document into the editor (pending edits saved
    // first); a region without files clears it.
    void load_editor(const window_struct* region);
    // The editor's document while it holds unsaved edits of `path`.
    const QTextDocument* unsaved_document(const QString& path) const;
    int edited_flag() const { return tag_; }
    QString document_path() const { return path_; }

    // The open dialog; tests replace it. Empty: cancelled.
    std::function<QString()> choose_file;

public slots:
    void sbtn_open_singleClick();
    void redt_singleChange();
    void redt_singleMouseDown();
    void redt_singleExit();
    void redt_singleMouseLeave();
    // The left Ctrl (the right one up) + wheel: one size up for a positive
    // delta, else one down.
    void redt_singleMouseWheel(int delta);
    void cbb_font_nameChange();
    void edt_font_sizeChange();
    void cbb_colorChange();
    void btn_single_bClick();
    void btn_single_iClick();
    void btn_single_uClick();
    void cbb_tj_singleChange();
    void cbb_speed_singleChange();
    void edt_single_enter_stayChange();
    void cbb_alignChange();
    void cbb_rotateChange();
    // The editor's pop-up menu pm_single_txt: copy, paste, select all,
    // delete the selection.
    void N14Click();
    void N15Click();
    void N13Click();
    void N17Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connect_controls();
    void build_popup();
    // A document that could not be made: its path and what to tell.
    struct document_failure {
        QString path, text;
    };
    document_failure make_default_document(window_struct* region);
    void document_settled(const QString& path, const QString& written_to);
    // Shows the selection's attributes; text outside the palette row gets the
    // first palette colour.
    void follow_caret();
    void apply_format(const QTextCharFormat& format);
    void style_clicked(QToolButton* button, int off_image, int on_image, void (*set)(QTextCharFormat&, bool));
    void show_style(QToolButton* button, int off_image, int on_image, bool on);
    file_struct* editing_file() const;

    std::unique_ptr<Ui::ts_single> ui;
    QMenu* pm_single_txt_ = nullptr;
    typing_follow* typing_ = nullptr;
    QString path_;
    int tag_ = 0;         // 85: edited since the last save
    bool quiet_ = false;  // code is loading the document or showing the caret
    QTextCharFormat followed_;  // the format the boxes show
    save_failure_notice save_failure_;
};
