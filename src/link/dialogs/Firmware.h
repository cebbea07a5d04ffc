#pragma once
// TForm15, the controller program dialog: chooses and checks a controller
// program file, replaces the controller's program with it (scrambled blocks,
// or plain blocks through the external flash), reads back the installed
// program's description, and downloads the two font files. The work is in
// link/firmware_download.h; this window moves paths and results.
//
// The opener sets the expected controller-type code before each showing;
// what a chosen file held is checked again against it when the dialog shows
// and before each update, so the update button never stands enabled for a
// file that no longer fits. A program or font file is read when it is
// chosen, and a send refuses it, named, once it holds other bytes. It stays
// open while one of its transfers runs, which go out on the link's own
// thread; a stopped transfer shows in the progress bar.
#include <functional>
#include <memory>

#include "link/dialogs/dialog_helpers.h"
#include "link/dialogs/transfer_dialog.h"
#include "link/discovery_channels.h"
#include "link/firmware_download.h"

namespace Ui {
class TForm15;
}

class TForm15 : public transfer_dialog, public settings_target, private firmware::download_view {
    Q_OBJECT
public:
    explicit TForm15(QWidget* parent = nullptr);
    ~TForm15() override;

    // The controller-type code the program must carry (one byte).
    void set_expected_type(int code) { expected_type_ = code & 0xFF; }
    int expected_type() const { return expected_type_; }

    // The file chooser, given the filter ("*.app", "*.bin"); empty: the
    // system's open dialog. An empty answer is a cancel.
    std::function<QString(const QString& filter)> choose_file;
    // Mask table and pauses of the updates, timing of the read-back.
    firmware::download_options options;
    discovery::discovery_timing read_timing;

public slots:
    void FormShow();
    void btn_openClick();
    void btn_updateClick();
    void btn_spi_flashClick();
    void btn_readClick();
    void btn_zk_ascii_openClick();
    void btn_zk_gb_openClick();
    void btn_zk_download_ascClick();
    void btn_zk_download_gbClick();

protected:
    void showEvent(QShowEvent* event) override;
    const link_context* transfer_link() const override { return link(); }

private:
    // download_view
    void set_progress_maximum(int maximum) override;
    void set_progress(int position) override;

    QString chosen(const QString& filter);
    // Shows the description of the chosen program file and enables the
    // update for a file that passes; quiet: no message for a file that
    // cannot be read.
    void check_chosen_file(bool quiet);
    void show_description(const firmware::program_description& d);
    void download_font(firmware::font_kind kind, const firmware::chosen_file& font);
    static firmware::chosen_file chosen_font(const QString& path);
    void show_ending(firmware::download_result r);

    std::unique_ptr<Ui::TForm15> ui_;
    int expected_type_ = 0;
    firmware::chosen_file program_, ascii_font_, gb_font_;
};
