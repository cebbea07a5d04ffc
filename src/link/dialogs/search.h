#pragma once
// TForm14, the search dialog: finds controllers on the network and on the
// serial ports, points the current screen's link at the selected one, and
// adopts its parameters, opens its network configuration, copies its serial
// number, or runs the settings commands on it from the pop-up menu.
//
// Showing it takes a copy of the current screen's whole controller record;
// closing without adopting puts that copy back (with the network settings the
// network button stored into it), so that selecting rows and running the
// pop-up's commands leave the project as it was. The list holds at most
// discovery::max_rows rows; it keeps the last search's rows between showings,
// none of them selected: what the list shows selected is always where the
// link points.
#include <QDialog>
#include <QHostAddress>
#include <QPointer>
#include <functional>
#include <memory>

#include "link/dialogs/dialog_helpers.h"
#include "link/discovery_channels.h"
#include "link/screen_ui.h"

namespace Ui {
class TForm14;
}
class QAction;
class QLabel;
class QMenu;
class QTreeWidgetItem;
class QUdpSocket;
class TForm16;

class TForm14 : public QDialog, public settings_target, public discovery::discovery_sink {
    Q_OBJECT
public:
    explicit TForm14(QWidget* parent = nullptr);
    ~TForm14() override;

    // Where answers are listened for and where the request goes (a null
    // target: the ".255" address of the PC's); tests use loopback.
    void set_listen_address(const QHostAddress& address, quint16 port);
    void set_request_target(const QHostAddress& target, quint16 port);
    // Type names, timing and texts of the discovery (tests).
    void set_discovery_setup(const discovery::discovery_setup& setup);
    // The network-configuration dialog the network button shows (found when
    // the button is pressed: it is made after this one).
    void set_network_dialog(std::function<TForm16*()> dialog);
    // Shows the controller-program dialog for a controller type code; the
    // pop-up's controller-program entry runs it.
    using controller_program_opener = std::function<void(int type_code)>;
    void set_controller_program_opener(controller_program_opener open);

    // Builds the pop-up: the adopt entry, then the main window's settings
    // entries from the fourth on; the last of them runs N5Click instead.
    void FormCreate(const QList<QAction*>& settings_entries);
    void load_captions();

    // The windows adopting refreshes (screen summary, capability refresh,
    // canvas and tree); default: none.
    std::function<screen_ui_targets()> workspace;

    QString pc_address() const { return pc_address_; }
    const QList<discovery::search_row>& rows() const { return rows_; }
    bool listening() const;
    quint16 listening_port() const;
    QMenu* popup_menu() const { return pm1_; }

    // discovery_sink
    void set_search_status(const QString& text) override;
    void add_search_row(const discovery::search_row& row) override;

public slots:
    void FormShow();
    void FormClose();
    void btn_searchClick();
    void lv1Change();
    void lv1MouseDown(const QPoint& pos);
    void btn_settingClick();
    void btn_set_ipClick();
    void btn_copy_snClick();
    void N5Click();
    void idpsrvr1UDPRead(const QByteArray& data, const QString& peer_ip);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void lv1DrawItem(QTreeWidgetItem* item, int index);
    const discovery::search_row* selected_row() const;
    discovery::type_name_lookup type_names() const;
    // What adopting asks of the workspace: the screen summary, the capability
    // refresh, every program's regions fitted into the new size, and the
    // layout at that size.
    void show_adopted_screen(const control_card_struct& card);

    std::unique_ptr<Ui::TForm14> ui_;
    QLabel* stat1_panel_[2] = {nullptr, nullptr};
    QMenu* pm1_ = nullptr;
    QAction* popup_setting_ = nullptr;
    QAction* popup_program_ = nullptr;
    QPointer<QAction> program_source_;  // the main window's entry N5Click replaces
    QUdpSocket* idpclnt1_ = nullptr;
    discovery::discovery_listener* idpsrvr1_ = nullptr;

    QHostAddress listen_address_ = QHostAddress::AnyIPv4;
    quint16 listen_port_ = discovery::reply_port;
    QHostAddress request_target_;
    quint16 request_port_ = discovery::request_port;
    discovery::discovery_setup setup_;
    std::function<TForm16*()> network_dialog_;
    controller_program_opener program_opener_;

    QList<discovery::search_row> rows_;
    QString pc_address_;
    control_card_struct* shown_card_ = nullptr;
    std::unique_ptr<control_card_struct> backup_;
    int adopted_ = 0;  // 85 once a controller was adopted in this showing
};
