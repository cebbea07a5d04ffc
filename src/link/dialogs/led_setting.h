#pragma once
// The screen-parameter dialog: controller type, link settings, size, colour
// mode, polarities and module type of a screen, each change written into the
// current screen's controller record as it is made (closing keeps them; there
// is no cancel). It sends the screen parameters, the clock and the scan file
// to the controller, opens the network configuration dialog for the same
// record, and on closing refreshes the workspace through the targets of
// link/screen_ui.h that its opener hands in.
//
// A controller type without colour modes leaves the colour mode at 0, keeps
// the size limits and refuses to send parameters, saying why.
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "link/dialogs/dialog_helpers.h"
#include "link/link_context.h"
#include "link/screen_ui.h"
#include "platform/colour.h"

namespace Ui {
class TForm10;
}
class QSpinBox;
class TForm16;
struct screen_struct;

// The record is always the current screen's (choosing a screen in the
// dialog makes it current); only the link may be injected.
class TForm10 : public QDialog, private settings_target {
    Q_OBJECT
public:
    using settings_target::set_link;

    explicit TForm10(QWidget* parent = nullptr);
    ~TForm10() override;

    int loading_flag = 85;
    int rebuild_request = 0;
    int size_edited = 0;
    int width_typed = 0;
    int height_typed = 0;

    // Who opens the dialog decides how it asks for the code.
    enum class opener { main_window, usb_dialog };
    // The access code, then the modal dialog (rebuilding its screen list).
    // False when the code was cancelled or wrong (the wrong code is said, in
    // the language of a file at `language_path`, the main window's choice).
    bool open_locked(opener who, const QString& language_path = QString());
    // The USB dialog shows the dialog with both send buttons off.
    void set_sending_allowed(bool allowed);
    // Selects the first scan description, when there is one.
    void select_first_scan();

    // Texts of the applied language (design texts stay without one).
    void load_captions();
    // The serial search reports here; the dialog shows nothing.
    void log(const QString& text, plat::WinColor colour) {}

    // The network configuration dialog that btn_net_setting opens for the
    // current screen's record; the button is disabled without one.
    void set_net_setting_dialog(TForm16* dialog);

    // Providers; defaults: the machine's serial ports and Ethernet adapters,
    // and no workspace windows to refresh.
    std::function<QList<serial_port_entry>()> serial_ports;
    std::function<QStringList()> ethernet_adapters;
    std::function<screen_ui_targets()> workspace;

public slots:
    void FormCreate();
    void FormShow();
    void tv_screenChange();
    void cbb_controlChange();
    void cbb_colorChange();
    void edt_widthChange();
    void edt_heightChange();
    void edt_widthExit();
    void edt_heightExit();
    void cbb_oeChange();
    void cbb_daChange();
    void cbb_modeChange();
    void cbb_noChange();
    // A port name typed into cbb_no, taken when editing ends.
    void cbb_noExit();
    void cbb_btlChange();
    void rg_net_modeClick();
    void edt_ip_aChange();
    void btn_net_settingClick();
    void cbb_scanClick();
    void sbtn_sendClick();
    void sbtn_set_timeClick();
    void sbtn_settingClick();
    void sbtn_closeClick();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    screen_struct* screen() const;
    int selected_link_mode() const;  // -1 without a selection
    void update_send_buttons();
    // Selects the port in cbb_no; a name the list lacks is shown (and
    // listed) only when it may be opened, else the box is left empty.
    void show_port(const QString& name);
    void set_spin(QSpinBox* spin, int value);
    void set_spin_maximum(QSpinBox* spin, int maximum);

    std::unique_ptr<Ui::TForm10> ui_;
    QPointer<TForm16> net_dialog_;
    bool sending_allowed_ = true;
    bool sending_params_ = false;  // from the click on 发送屏参 to the send's end
    bool sending_scan_ = false;    // the same for 发送扫描参数
    bool colour_modes_offered_ = true;
    bool closing_ = false;
};
