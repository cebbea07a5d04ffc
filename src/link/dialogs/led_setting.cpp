/*
 * Screen-setting dialog. open_locked asks for an access code and, once it is accepted, shows the
 * dialog modally and has FormShow rebuild the list of screens. Choosing a screen makes it the
 * current one and loads its record into the widgets. Changing the controller type applies that
 * type's capabilities to the record, rebuilds the colour-mode and link-mode lists, and runs
 * colour, then height, then width so each size limit follows from the previous one. Handlers write
 * straight into the record; loading_flag set to 85 and QSignalBlockers keep loading from rewriting
 * it, though the type and colour handlers still store their choice.
 */
#include "link/dialogs/led_setting.h"

#include <QLineEdit>
#include <QPushButton>
#include <QNetworkInterface>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>

#include "link/access_lock.h"
#include "link/dialogs/net_setting.h"
#include "link/scan_files.h"
#include "link/screen_params.h"
#include "link/screen_setup.h"
#include "model/Struct.h"
#include "model/controller_description.h"
#include "model/services.h"
#include "ui_led_setting.h"
#include "widgets/typed_spin_box.h"

namespace {
QStringList system_ethernet_adapters() {
    QStringList names;
    for (const QNetworkInterface& itf : QNetworkInterface::allInterfaces())
        if (itf.type() == QNetworkInterface::Ethernet) names << itf.humanReadableName();
    return names;
}

// An index outside the combo box's items leaves it with no selection.
void select_index(QComboBox* box, int index) { box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1); }
}  // namespace

TForm10::TForm10(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TForm10>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    ui_->tv_screen->setHeaderHidden(true);
    ui_->cbb_no->setInsertPolicy(QComboBox::NoInsert);
    // OE and DA start at item 2 until a record is loaded.
    ui_->cbb_oe->setCurrentIndex(2);
    ui_->cbb_da->setCurrentIndex(2);
    keep_enter_from_buttons(this);
    // The network button stays disabled until set_net_setting_dialog supplies a dialog.
    ui_->btn_net_setting->setEnabled(false);

    // Both lists come through replaceable function members, set here to the system's serial ports
    // and Ethernet adapters.
    serial_ports = [] { return ledlink::system_serial_ports(); };
    ethernet_adapters = system_ethernet_adapters;

    // Operator actions only: code that selects an item or sets a value runs
    // the handlers it means to run itself.
    connect(ui_->tv_screen, &QTreeWidget::itemSelectionChanged, this, &TForm10::tv_screenChange);
    connect(ui_->cbb_control, &QComboBox::activated, this, &TForm10::cbb_controlChange);
    connect(ui_->cbb_color, &QComboBox::activated, this, &TForm10::cbb_colorChange);
    connect(ui_->ud_width, &QSpinBox::valueChanged, this, &TForm10::edt_widthChange);
    connect(ui_->ud_height, &QSpinBox::valueChanged, this, &TForm10::edt_heightChange);
    connect(ui_->cbb_oe, &QComboBox::activated, this, &TForm10::cbb_oeChange);
    connect(ui_->cbb_da, &QComboBox::activated, this, &TForm10::cbb_daChange);
    connect(ui_->cbb_mode, &QComboBox::activated, this, &TForm10::cbb_modeChange);
    connect(ui_->ud_width, &QSpinBox::editingFinished, this, &TForm10::edt_widthExit);
    connect(ui_->ud_height, &QSpinBox::editingFinished, this, &TForm10::edt_heightExit);
    connect(ui_->cbb_no, &QComboBox::activated, this, &TForm10::cbb_noChange);
    connect(ui_->cbb_no->lineEdit(), &QLineEdit::editingFinished, this, &TForm10::cbb_noExit);
    connect(ui_->cbb_btl, &QComboBox::activated, this, &TForm10::cbb_btlChange);
    connect(ui_->rg_net_mode_0, &QRadioButton::clicked, this, &TForm10::rg_net_modeClick);
    connect(ui_->rg_net_mode_1, &QRadioButton::clicked, this, &TForm10::rg_net_modeClick);
    connect(ui_->edt_ip_a, &QLineEdit::textEdited, this, &TForm10::edt_ip_aChange);
    connect(ui_->btn_net_setting, &QPushButton::clicked, this, &TForm10::btn_net_settingClick);
    connect(ui_->cbb_scan, &QComboBox::activated, this, &TForm10::cbb_scanClick);
    connect(ui_->sbtn_send, &QPushButton::clicked, this, &TForm10::sbtn_sendClick);
    connect(ui_->sbtn_set_time, &QPushButton::clicked, this, &TForm10::sbtn_set_timeClick);
    connect(ui_->sbtn_setting, &QPushButton::clicked, this, &TForm10::sbtn_settingClick);
    connect(ui_->sbtn_close, &QPushButton::clicked, this, &TForm10::sbtn_closeClick);
    connect(ui_->sbtn_net_close, &QPushButton::clicked, this, &TForm10::sbtn_closeClick);
    FormCreate();
}

TForm10::~TForm10() = default;

screen_struct* TForm10::screen() const { return current_screen(); }

void TForm10::set_net_setting_dialog(TForm16* dialog) {
    net_dialog_ = dialog;
    ui_->btn_net_setting->setEnabled(dialog != nullptr);
}

// Returns the link-mode number stored in the item's data, not its row, or -1 when nothing is
// selected.
int TForm10::selected_link_mode() const {
    return ui_->cbb_mode->currentIndex() < 0 ? -1 : ui_->cbb_mode->currentData().toInt();
}

// Blocks valueChanged so the size handlers do not run; callers run them explicitly when they need
// them.
void TForm10::set_spin(QSpinBox* spin, int value) {
    const QSignalBlocker block(spin);
    spin->setValue(value);
}

// The maximum never drops below the minimum. Blocking matters because lowering the maximum can
// clamp the value, which would otherwise emit valueChanged.
void TForm10::set_spin_maximum(QSpinBox* spin, int maximum) {
    const QSignalBlocker block(spin);
    spin->setMaximum(std::max(spin->minimum(), maximum));
}

// ---------------------------------------------------------------------------
// Creation, opening, showing

void TForm10::FormCreate() {
    // cbb_scan_file gets the *.zx file names and cbb_scan their descriptions, in the same order,
    // with nothing selected.
    QStringList files, descriptions;
    scanfile::list_scan_files(scanfile::scan_folder(), QStringLiteral("*.zx"), &files, &descriptions);
    ui_->cbb_scan_file->clear();
    ui_->cbb_scan_file->addItems(files);
    ui_->cbb_scan->clear();
    ui_->cbb_scan->addItems(descriptions);
    ui_->cbb_scan->setCurrentIndex(-1);
    ui_->pgc1->setTabVisible(ui_->pgc1->indexOf(ui_->ts_net), false);
    loading_flag = 85;
}

bool TForm10::open_locked(opener who, const QString& language_path) {
    accesscode::lock_request request;
    if (who == opener::main_window) {
        // The prompt strings differ with the opener, and so does the request's last field.
        request = {QStringLiteral("Password..."), QStringLiteral("PleaseEnterThePassword"), true};
    } else {
        request = {QStringLiteral("提示"), QStringLiteral("请输入密码"), false};
    }
    // Cancelling returns false quietly, and a wrong code shows the wrong-code text first. Only an
    // accepted code sets rebuild_request, and true is returned after the modal dialog closes.
    switch (accesscode::ask_code(request, accesscode::screen_setting_codes())) {
    case accesscode::lock_answer::cancelled:
        return false;
    case accesscode::lock_answer::wrong:
        message_box(accesscode::wrong_code_text(language_path));
        return false;
    case accesscode::lock_answer::open:
        break;
    }
    rebuild_request = 85;
    exec();
    return true;
}

void TForm10::set_sending_allowed(bool allowed) {
    sending_allowed_ = allowed;
    update_send_buttons();
}

void TForm10::select_first_scan() {
    if (ui_->cbb_scan->count() > 0) ui_->cbb_scan->setCurrentIndex(0);
}

void TForm10::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TForm10::FormShow() {
    loading_flag = 85;
    closing_ = false;
    QStringList ports;
    // The ports are listed sorted by name, and a missing serial_ports function gives an empty
    // list.
    for (const serial_port_entry& p : serial_ports ? serial_ports() : QList<serial_port_entry>()) ports << p.name;
    ports.sort();
    ui_->cbb_no->clear();
    ui_->cbb_no->addItems(ports);
    ui_->cbb_mode->setCurrentIndex(ui_->cbb_mode->count() > 0 ? 0 : -1);
    ui_->cbb_control->clear();
    ui_->cbb_control->addItems(ledctl::controller_description().type_names());

    // The tree is cleared on every show but refilled only when open_locked has set
    // rebuild_request.
    ui_->tv_screen->clear();
    if (rebuild_request == 85) {
        const media_edt_struct* root = media_edt;
        screen_struct* s = root ? root->first_screen : nullptr;
        // The walk follows next links for at most screen_count screens and stops early at a null
        // link.
        for (int i = 0; s && i < root->screen_count; ++i, s = s->next) {
            auto* node = new QTreeWidgetItem(QStringList(s->name.str()));
            node->setIcon(0, windowIcon());
            ui_->tv_screen->addTopLevelItem(node);
        }
        if (ui_->tv_screen->topLevelItemCount() > 0) {
            // The first screen is selected with signals blocked, then tv_screenChange is run once
            // explicitly.
            const QSignalBlocker block(ui_->tv_screen);
            ui_->tv_screen->setCurrentItem(ui_->tv_screen->topLevelItem(0));
        }
        tv_screenChange();
        rebuild_request = 0;
    }
    loading_flag = 0;
}

void TForm10::tv_screenChange() {
    QTreeWidgetItem* node = ui_->tv_screen->currentItem();
    if (!node || !media_edt) return;
    loading_flag = 85;
    const int index = ui_->tv_screen->indexOfTopLevelItem(node);
    // Choosing another screen makes it the current one, so card() then resolves to that screen's
    // record unless a record was given with set_card.
    if (index != media_edt->current_screen_index) {
        if (screen_struct* s = list_item_at(media_edt->first_screen, media_edt->screen_count, index)) {
            media_edt->current_screen = s;
            media_edt->current_screen_index = index;
        }
    }
    control_card_struct* c = card();
    if (!c) {
        loading_flag = 0;
        return;
    }
    int type = ui_->cbb_control->findText(c->Screen_Control);
    // A stored type not in the list shows as the first type, and cbb_controlChange below then
    // stores that type in the record.
    if (type < 0 && ui_->cbb_control->count() > 0) type = 0;
    ui_->cbb_control->setCurrentIndex(type);
    show_port(c->Screen_Com);
    // A stored "9600" selects item 1; any other text selects item 0.
    ui_->cbb_btl->setCurrentIndex(c->Screen_ComB == QLatin1String("9600") ? 1 : 0);
    select_index(ui_->cbb_color, c->Screen_Color);
    select_index(ui_->cbb_oe, c->Screen_Oe);
    select_index(ui_->cbb_da, c->Screen_Da);
    // A Screen_Type that matches no description exactly leaves the scan box with nothing selected.
    ui_->cbb_scan->setCurrentIndex(ui_->cbb_scan->findText(c->Screen_Type, Qt::MatchExactly));
    ui_->edt_ip_a->setText(c->Screen_IP);
    if (ui_->cbb_control->currentIndex() >= 0) cbb_controlChange();

    // Both spins are set with signals blocked and their handlers run while loading_flag is 85, so
    // limits update but the record's sizes are not rewritten. size_edited is cleared afterwards
    // because edt_heightChange sets it.
    width_typed = height_typed = 0;
    set_spin(ui_->ud_width, c->Screen_Width);
    edt_widthChange();
    set_spin(ui_->ud_height, c->Screen_Height);
    edt_heightChange();
    size_edited = 0;
    loading_flag = 0;
}

// ---------------------------------------------------------------------------
// Controller type, colour mode, size

void TForm10::cbb_controlChange() {
    control_card_struct* c = card();
    if (ui_->cbb_control->count() == 0 || ui_->cbb_control->currentIndex() < 0 || !c) return;
    const ledctl::controller_description file;
    const QString type = ui_->cbb_control->currentText();
    c->Screen_Control = type;
    const ledctl::type_capabilities caps = file.capabilities(type);
    // The type's capabilities are applied to both the record and the current screen before the
    // lists are rebuilt from them.
    ledctl::apply_type_capabilities(caps, *c, screen());

    ui_->redt_info->setPlainText(screensetup::capability_lines(type, caps).join(QLatin1Char('\n')));
    ui_->cbb_color->clear();
    const auto colours = screensetup::colour_mode_names();
    // The colour list gets the first offered_modes names. With none offered, size limits stop
    // following colour rows in edt_heightChange.
    for (int m = 0; m < caps.offered_modes(); ++m) ui_->cbb_color->addItem(colours[m]);
    colour_modes_offered_ = caps.offered_modes() > 0;

    // Each item carries its mode number: a mode is never found by its text.
    const auto names = screensetup::link_mode_names();
    ui_->cbb_mode->clear();
    ui_->cbb_mode_all->clear();
    for (int m = 0; m < screensetup::link_mode_count; ++m) {
        ui_->cbb_mode_all->addItem(names[m], m);
        // cbb_mode_all lists every link mode, while cbb_mode lists only those whose bit is set in
        // the type's link_mask.
        if (caps.link_mask & screensetup::link_mode_bits[m]) ui_->cbb_mode->addItem(names[m], m);
    }

    // A stored mode index beyond the new list is reset to 0. For example, a type offering 2 modes
    // with Screen_Color 3 stores 0.
    if (ui_->cbb_color->count() > c->Screen_Color) {
        ui_->cbb_color->setCurrentIndex(c->Screen_Color);
    } else {
        c->Screen_Color = 0;
        ui_->cbb_color->setCurrentIndex(ui_->cbb_color->count() > 0 ? 0 : -1);
    }
    // Height runs before width because the height sets the width's maximum.
    cbb_colorChange();
    edt_heightChange();
    edt_widthChange();

    // A stored Screen_Mode the type does not offer falls back to the first offered mode.
    int mode = ui_->cbb_mode->findData(c->Screen_Mode);
    if (mode < 0 && ui_->cbb_mode->count() > 0) mode = 0;
    ui_->cbb_mode->setCurrentIndex(mode);
    cbb_modeChange();
    update_send_buttons();
}

void TForm10::cbb_colorChange() {
    control_card_struct* c = card();
    const int index = ui_->cbb_color->currentIndex();
    if (!c || index < 0) return;
    // The stored mode is the row index; largest_height then bounds the height spin, and
    // edt_heightChange recomputes the width bound.
    c->Screen_Color = u8(index);
    const int maximum = ledctl::largest_height(*c, index);
    set_spin_maximum(ui_->ud_height, maximum);
    edt_heightChange();
    ui_->lbl_max_height->setText(screensetup::maximum_text(maximum));
}

void TForm10::edt_heightChange() {
    control_card_struct* c = card();
    if (!c) return;
    size_edited = 1;
    // Size limits come from the type's rows only while it offers this mode.
    if (colour_modes_offered_ && c->Screen_Color < c->colour_mode_count) {
        // The width bound is applied only when it is positive.
        const int width = ledctl::largest_width_for_height(*c, c->Screen_Color, ui_->ud_height->value());
        if (width > 0) {
            set_spin_maximum(ui_->ud_width, width);
            ui_->lbl_max_width->setText(screensetup::maximum_text(width));
        }
    }
    if (loading_flag != 85) {
        // The record holds the height rounded by round_to_8, while the spin keeps the value as
        // typed.
        c->Screen_Height = screensetup::round_to_8(ui_->ud_height->value());
        height_typed = 1;
    }
    // Because the width spin's maximum changes with signals blocked, a clamped width is stored
    // only by this call.
    edt_widthChange();
}

void TForm10::edt_widthChange() {
    control_card_struct* c = card();
    if (loading_flag == 85 || !c) return;
    c->Screen_Width = screensetup::round_to_8(ui_->ud_width->value());
    width_typed = 1;
    size_edited = 1;
}

void TForm10::edt_widthExit() {
    if (!width_typed) return;
    width_typed = 0;
    // typed_size reads the spin's own line edit. The unblocked setValue runs edt_widthChange
    // again, so the record takes the adjusted size.
    const int n = screensetup::typed_size(ui_->ud_width->findChild<QLineEdit*>()->text());
    if (n != ui_->ud_width->value()) ui_->ud_width->setValue(n);
}

void TForm10::edt_heightExit() {
    if (!height_typed) return;
    height_typed = 0;
    const int n = screensetup::typed_size(ui_->ud_height->findChild<QLineEdit*>()->text());
    if (n != ui_->ud_height->value()) ui_->ud_height->setValue(n);
}

void TForm10::cbb_oeChange() {
    // The row index is stored as a byte; no selection (-1) leaves the record alone. cbb_daChange
    // works the same way.
    if (control_card_struct* c = card(); c && ui_->cbb_oe->currentIndex() >= 0)
        c->Screen_Oe = u8(ui_->cbb_oe->currentIndex());
}

void TForm10::cbb_daChange() {
    if (control_card_struct* c = card(); c && ui_->cbb_da->currentIndex() >= 0)
        c->Screen_Da = u8(ui_->cbb_da->currentIndex());
}

void TForm10::btn_net_settingClick() {
    // The network dialog needs both a record and a dialog supplied through set_net_setting_dialog.
    if (control_card_struct* c = card(); c && net_dialog_) net_dialog_->exec_for(*c);
}

void TForm10::cbb_scanClick() {
    control_card_struct* c = card();
    if (loading_flag == 85 || !c || ui_->cbb_scan->currentIndex() < 0) return;
    // The scan's description text, not its file name, is stored as Screen_Type.
    c->Screen_Type = ui_->cbb_scan->currentText();
}
