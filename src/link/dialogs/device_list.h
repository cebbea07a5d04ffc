#pragma once
// TForm9, the sending dialog: lists the current screen's programs with their bundle
// sizes and sends the ticked ones to the controller. It owns the link that
// every controller exchange of the program uses; its transfer runs on the
// link's own thread and shows its progress here, and a stopped transfer says
// so in the log.
#include <memory>

#include "link/dialogs/transfer_dialog.h"
#include "link/link_context.h"
#include "link/program_transfer.h"

namespace Ui {
class TForm9;
}

class TForm9 : public transfer_dialog, public send_view {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);
    ~TForm9() override;

    link_context& link() { return link_; }

    // The list, as the main window's Send command fills it.
    void clear_rows();
    void add_row(const QString& program_name, qint64 bundle_size);
    QList<send_row> rows() const;

    // Work folder of the bundles (tests); empty: "tmp/" next to the program.
    void set_work_folder(const QString& folder) { work_folder_ = folder; }

    // "auto clear" / "auto close" from config.cfg, as read at first show.
    void load_settings();
    // Ticks the "auto clear" and "auto close" boxes.
    void set_sending_options(bool auto_clear, bool auto_close);
    void load_captions();
    // Link-mode text of a controller found on a serial port (search dialog).
    QString serial_link_text() const { return serial_link_text_; }

    void add_send_log(const QString& text, plat::WinColor colour) override;

public slots:
    void FormCreate();
    void FormShow();
    void chklst_prgDblClick();
    void sbtn_send_allClick();
    void sbtn_cancelClick();
    void FormCloseQuery(bool& can_close);

protected:
    void showEvent(QShowEvent* event) override;
    const link_context* transfer_link() const override { return &link_; }
    bool close_query() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // send_view
    void set_send_enabled(bool enabled) override;
    void set_progress_maximum(int maximum) override;
    void set_progress(int position) override;
    void set_percent(int percent) override;
    void close_dialog() override;

    std::unique_ptr<Ui::TForm9> ui_;
    link_context link_;
    QString work_folder_;
    QString serial_link_text_;
};
