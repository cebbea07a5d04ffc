#pragma once
// The network configuration dialog: the controller's own address settings
// and its relay server. It shows the record when opened and writes every
// field back however it is closed; "配置" builds the block from the controls
// and sends it.
#include <QDialog>
#include <memory>

#include "link/dialogs/dialog_helpers.h"
#include "link/net_config.h"

namespace Ui {
class TForm16;
}

class TForm16 : public QDialog, public settings_target {
    Q_OBJECT
public:
    explicit TForm16(QWidget* parent = nullptr);
    ~TForm16() override;

    // Shows the dialog modally for this record (the screen-parameter and
    // search dialogs open it this way); returns the dialog's result.
    int exec_for(control_card_struct& card);
    void load_captions();
    // What the controls hold now.
    net_settings settings() const;

public slots:
    void FormShow();
    void FormClose();
    void chk_dhcpClick();
    void chk_server_modeClick();
    void rb_server_ipClick();
    void rb_server_domainClick();
    void chk_macClick();
    void btn_settingClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    std::unique_ptr<Ui::TForm16> ui_;
};
