/*
 * Runs a controller search and lets the operator act on one result. FormShow finds the PC's
 * address, starts the UDP listener and copies the current controller record. btn_searchClick takes
 * the link hold, clears the list, broadcasts a request and hands the hold to serial_discover;
 * network replies (through idpsrvr1UDPRead) and serial results both arrive in add_search_row.
 * Selecting a row points the record's link at that controller, and the adopt, network, copy and
 * pop-up commands all act on the selected row. FormClose, run from done, stops the listener and
 * puts the copy back unless btn_settingClick set adopted_ to 85.
 */
#include "link/dialogs/search.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QUdpSocket>
#include <algorithm>
#include <optional>

#include "link/dialogs/net_setting.h"
#include "link/search_record.h"
#include "model/Struct.h"
#include "model/controller_description.h"
#include "model/message_text.h"
#include "model/region_layout.h"
#include "model/services.h"
#include "ui_search.h"
#include "widgets/deferred_work.h"
#include "widgets/plain_text.h"

using namespace discovery;

namespace {
// Shown when the reply listener cannot start; %1 receives the listen port.
constexpr message_text kNoSearchReplies{"NoSearchReplies", "Cannot receive the search replies: UDP %1",
                                        u"无法接收搜索应答: UDP %1"};
// Default pixel widths of the twelve list columns, indexed like the header. load_captions only
// ever widens them: column 9 stays 250 unless its translated title needs more.
constexpr int column_widths[12] = {128, 60, 80, 120, 50, 50, 50, 50, 80, 250, 150, 180};
}  // namespace

TForm14::TForm14(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TForm14>()) {
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    for (int c = 0; c < 12; ++c) ui_->lv1->setColumnWidth(c, column_widths[c]);
    // selected_row maps an item's position straight to rows_, so header clicks are switched off
    // and the rows keep their arrival order.
    ui_->lv1->header()->setSectionsClickable(false);
    // The selected row keeps its text readable on the grey of the selection.
    QPalette pal = ui_->lv1->palette();
    pal.setColor(QPalette::Highlight, QColor(160, 160, 164));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    ui_->lv1->setPalette(pal);
    // A new font makes the list's header measure every column title, which a
    // dialog hidden at start need not do before it is shown.
    when_first_shown(ui_->lv1, [list = ui_->lv1] {
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(12);
        list->setFont(font);
    });

    // Panel 0 shows the search status written by set_search_status; panel 1 shows the PC's address
    // from FormShow and takes the spare width.
    stat1_panel_[0] = plain_label(this);
    stat1_panel_[0]->setMinimumWidth(320);
    stat1_panel_[1] = plain_label(this);
    stat1_panel_[1]->setMinimumWidth(50);
    ui_->stat1->addWidget(stat1_panel_[0]);
    ui_->stat1->addWidget(stat1_panel_[1], 1);

    // Filled by FormCreate and opened by lv1MouseDown.
    pm1_ = new QMenu(this);
    pm1_->setObjectName(QStringLiteral("pm1"));
    // idpclnt1_ sends the broadcast request. idpsrvr1_ receives the replies and passes each
    // datagram with its sender to idpsrvr1UDPRead.
    idpclnt1_ = new QUdpSocket(this);
    idpsrvr1_ = new discovery_listener(this);
    connect(idpsrvr1_, &discovery_listener::datagram_received, this, &TForm14::idpsrvr1UDPRead);

    connect(ui_->btn_search, &QPushButton::clicked, this, &TForm14::btn_searchClick);
    connect(ui_->btn_setting, &QPushButton::clicked, this, &TForm14::btn_settingClick);
    connect(ui_->btn_set_ip, &QPushButton::clicked, this, &TForm14::btn_set_ipClick);
    connect(ui_->btn_copy_sn, &QPushButton::clicked, this, &TForm14::btn_copy_snClick);
    connect(ui_->lv1, &QTreeWidget::itemSelectionChanged, this, &TForm14::lv1Change);
    connect(ui_->lv1, &QWidget::customContextMenuRequested, this, &TForm14::lv1MouseDown);
}

TForm14::~TForm14() = default;

void TForm14::set_listen_address(const QHostAddress& address, quint16 port) {
    listen_address_ = address;
    listen_port_ = port;
}

void TForm14::set_request_target(const QHostAddress& target, quint16 port) {
    request_target_ = target;
    request_port_ = port;
}

// Only load_captions sets the display texts, so a setup applied from outside replaces the types
// and timing but keeps the translated texts.
void TForm14::set_discovery_setup(const discovery_setup& setup) {
    const display_texts texts = setup_.texts;
    setup_ = setup;
    setup_.texts = texts;
}

// Called each time the network button is pressed, not here.
void TForm14::set_network_dialog(std::function<TForm16*()> dialog) { network_dialog_ = std::move(dialog); }

void TForm14::set_controller_program_opener(controller_program_opener open) { program_opener_ = std::move(open); }

bool TForm14::listening() const { return idpsrvr1_->listening(); }

quint16 TForm14::listening_port() const { return idpsrvr1_->port(); }

// ---------------------------------------------------------------------------

void TForm14::FormCreate(const QList<QAction*>& settings_entries) {
    // Clearing first lets FormCreate run again without duplicating entries.
    pm1_->clear();
    // The adopt entry reuses the adopt button's caption with '&' appended; load_captions renews it
    // the same way.
    popup_setting_ = pm1_->addAction(ui_->btn_setting->text() + QLatin1Char('&'));
    connect(popup_setting_, &QAction::triggered, this, &TForm14::btn_settingClick);
    // The copied entries are the main window's own: they run its commands on
    // the current screen, which the selection points at.
    const QList<QAction*> copied = settings_entries.mid(3);
    for (QAction* a : copied) {
        // Every entry except the last is the main window's own action. The last one gets a local
        // copy with its text and tag that runs N5Click instead; program_source_ keeps the original
        // so load_captions can copy its translated text.
        if (a != copied.last()) {
            pm1_->addAction(a);
            continue;
        }
        program_source_ = a;
        popup_program_ = pm1_->addAction(a->text());
        popup_program_->setProperty("tag", a->property("tag"));
        connect(popup_program_, &QAction::triggered, this, &TForm14::N5Click);
    }
}

void TForm14::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only non-spontaneous shows run FormShow. Restoring the window from the window system
    // therefore keeps the selection and the record copy.
    if (!event->spontaneous()) FormShow();
}

void TForm14::done(int result) {
    // FormClose runs before the base class ends the dialog, so accept, reject and the close box
    // all restore the record.
    FormClose();
    QDialog::done(result);
}

void TForm14::FormShow() {
    link_context* l = link();
    // Uses the link context's adapter source when it has one, otherwise the system's. If no
    // address is found, pc_address_ keeps its earlier value and no listener starts.
    const auto adapters = l && l->adapters ? l->adapters() : ledlink::system_adapters();
    const QString address = adapters ? discovery_address(*adapters) : QString();
    if (address.isEmpty()) {
        message_box(adapters_unreadable_text());
    } else {
        pc_address_ = address;
        stat1_panel_[1]->setText(address);
        if (!idpsrvr1_->start(listen_address_, listen_port_))
            message_box(language_text_or(kNoSearchReplies).arg(QString::number(listen_port_)));
    }
    // The last showing's close put the link back where it was, so a row still
    // selected from then would point nowhere: each showing starts with the
    // rows and nothing selected, and commands wait for the operator's choice.
    ui_->lv1->selectionModel()->clear();
    // With nothing selected, lv1Change only disables the three row buttons.
    lv1Change();
    // The copy is taken after the selection was cleared. adopted_ is reset so that this showing
    // restores the copy unless it adopts again.
    shown_card_ = card();
    backup_ = shown_card_ ? std::make_unique<control_card_struct>(*shown_card_) : nullptr;
    adopted_ = 0;
}

void TForm14::FormClose() {
    // Nothing is restored if there was no record when the dialog was shown.
    idpsrvr1_->stop();
    if (adopted_ != 85 && shown_card_ && backup_) *shown_card_ = *backup_;
    shown_card_ = nullptr;
    backup_.reset();
}

// ---------------------------------------------------------------------------

// The hold comes first: a search sends nothing, not even its broadcast,
// while a transfer holds the link.
void TForm14::btn_searchClick() {
    // With no link context, the search runs without a hold. With one, a refused hold returns
    // before any control changes.
    link_context* l = link();
    std::optional<link_hold> hold;
    if (l) {
        hold.emplace(*l);
        if (!*hold) return;
    }
    // ended does not re-enable the adopt and network buttons; lv1Change enables them again once a
    // row is selected.
    ui_->btn_setting->setEnabled(false);
    ui_->btn_set_ip->setEnabled(false);
    ui_->btn_search->setEnabled(false);
    ui_->lv1->setEnabled(false);
    ui_->lv1->clear();
    // rows_ is cleared together with the items so that list positions and rows_ indexes stay in
    // step.
    rows_.clear();

    // Without a PC address nothing is broadcast and only the serial search runs.
    if (!pc_address_.isEmpty()) {
        // A null result from the broadcast means the send failed, and the socket's error text is
        // shown.
        if (broadcast_discovery(*idpclnt1_, pc_address_, request_target_, request_port_).isNull())
            message_box(idpclnt1_->errorString());
        else
            set_search_status(text_searching_network());
    }
    // Called directly when there is no hold; otherwise serial_discover calls it when it ends.
    auto ended = [this] {
        set_search_status(QString());
        ui_->btn_search->setEnabled(true);
        ui_->lv1->setEnabled(true);
    };
    if (!hold) return ended();
    discovery_setup setup = setup_;
    setup.types = type_names();
    // The hold is moved into the serial search, so the link stays held until that search ends. The
    // type names are resolved before the setup is passed on.
    serial_discover(std::move(*hold), *this, setup, ended);
}

void TForm14::set_search_status(const QString& text) { stat1_panel_[0]->setText(text); }

void TForm14::add_search_row(const search_row& row) {
    // Rows past max_rows are dropped without notice, whether they come from UDP or serial.
    if (rows_.size() >= max_rows) return;
    rows_ << row;
    auto* item = new QTreeWidgetItem(QStringList{row.caption} + row.columns);
    ui_->lv1->addTopLevelItem(item);
    lv1DrawItem(item, int(rows_.size()) - 1);
}

void TForm14::idpsrvr1UDPRead(const QByteArray& data, const QString& peer_ip) {
    // Datagrams that network_row_from does not turn into a row are ignored.
    if (auto row = network_row_from(data, peer_ip, type_names(), setup_.texts)) add_search_row(*row);
}

void TForm14::lv1DrawItem(QTreeWidgetItem* item, int index) {
    // Rows alternate between two colours by index: rows 0 and 2 share one colour, rows 1 and 3 the
    // other.
    const QBrush background(index % 2 == 0 ? QColor(192, 220, 192) : QColor(166, 202, 240));
    for (int c = 0; c < ui_->lv1->columnCount(); ++c) item->setBackground(c, background);
}

const search_row* TForm14::selected_row() const {
    const QList<QTreeWidgetItem*> selected = ui_->lv1->selectedItems();
    if (selected.isEmpty()) return nullptr;
    // Returns null if the selected item's position is outside rows_.
    const int index = ui_->lv1->indexOfTopLevelItem(selected.first());
    return index >= 0 && index < rows_.size() ? &rows_[index] : nullptr;
}

type_name_lookup TForm14::type_names() const { return setup_.types ? setup_.types : led_ctl_type_names(); }

void TForm14::lv1Change() {
    const search_row* row = selected_row();
    ui_->btn_setting->setEnabled(row);
    ui_->btn_set_ip->setEnabled(row);
    ui_->btn_copy_sn->setEnabled(row);
    if (!row) return;
    // The record's link changes as soon as a row is selected, so the pop-up's commands reach that
    // controller. FormClose undoes this unless the controller was adopted.
    if (control_card_struct* c = card()) point_link_at(*c, *row);
}

void TForm14::lv1MouseDown(const QPoint& pos) {
    // The pop-up opens only when a row is selected.
    if (!selected_row()) return;
    pm1_->popup(ui_->lv1->viewport()->mapToGlobal(pos));
}

// ---------------------------------------------------------------------------

void TForm14::btn_settingClick() {
    const search_row* row = selected_row();
    control_card_struct* c = card();
    if (!row || !c) return;
    // If the row is not adopted, its message is shown and the dialog stays open.
    const adopt_result r = adopt_row(*c, *row);
    if (r.kind != adopt_result::adopted) {
        message_box(r.message());
        return;
    }
    show_adopted_screen(*c);
    // Set before accept, because accept runs done and then FormClose, which must keep the adopted
    // record.
    adopted_ = 85;
    accept();
}

void TForm14::btn_set_ipClick() {
    control_card_struct* c = card();
    TForm16* dialog = network_dialog_ ? network_dialog_() : nullptr;
    if (!selected_row() || !c || !dialog) return;
    // The network dialog edits the live record. Its network fields are then copied into the saved
    // copy, so closing without adopting restores everything except them.
    dialog->exec_for(*c);
    if (backup_) copy_network_fields(*c, *backup_);
}

void TForm14::btn_copy_snClick() {
    const search_row* row = selected_row();
    if (!row) return;
    // Column 11 is the SN column; its text is copied after the fixed prefix.
    QGuiApplication::clipboard()->setText(QStringLiteral("Q9-") + row->column(11));
    static constexpr message_text copied{"SerialNumberCopied", "The serial number was copied to the clipboard",
                                         u"已复制序列号至剪贴板"};
    message_box(language_text_or(copied));
}

void TForm14::N5Click() {
    const search_row* row = selected_row();
    if (!row || !program_opener_) return;
    // The type code is looked up from the controller-name column (column 1).
    program_opener_(ledctl::controller_description().type_id_for_name(row->column(1), 0));
}

// ---------------------------------------------------------------------------

void TForm14::load_captions() {
    // Without a language file, the designer's captions stay and setup_.texts is left unchanged.
    if (!has_language_file()) return;
    struct key {
        const char* section;
        const char* name;
        const char* english;
    };
    auto text = [](const key& k) {
        return language_text(QString::fromLatin1(k.section), QString::fromLatin1(k.name),
                             QString::fromLatin1(k.english));
    };
    setWindowTitle(text({"Search", "SearchScreen", "Search Screen"}));
    ui_->btn_search->setText(text({"Search", "Search", "Search"}));
    ui_->btn_set_ip->setText(text({"Search", "NetworkSetting", "Network Setting"}));
    ui_->btn_setting->setText(text({"Search", "Apply", "Apply"}));

    // Entry 3 is null because column 3 combines two texts and is set separately below.
    static const key headers[12] = {
        {"Setup", "ScreenName", "Screen Name"},
        {"Setup", "Controller", "Controller"},
        {"Setup", "CommunicationMode", "Communication Mode"},
        {nullptr, nullptr, nullptr},
        {"Setup", "Width", "Width"},
        {"Setup", "Height", "Height"},
        {"Setup", "ScreenColor", "Screen Color"},
        {"Setup", "OePolarity", "Oe Polarity"},
        {"Setup", "DataPolarity", "Data Polarity"},
        {"Setup", "ScanParameters", "Scan Parameters"},
        {"Search", "Version", "Version"},
        {"Search", "SN", "SN"},
    };
    QTreeWidgetItem* header = ui_->lv1->headerItem();
    for (int c = 0; c < 12; ++c) {
        if (headers[c].section) header->setText(c, text(headers[c]));
    }
    header->setText(3, text({"Setup", "SerialPorts", "SerialPorts"}) + QLatin1Char('/') + text({"Setup", "IP", "IP"}));
    // A column narrower than its translated title widens to show it whole.
    for (int c = 0; c < 12; ++c)
        ui_->lv1->setColumnWidth(c, std::max(column_widths[c], ui_->lv1->header()->sectionSizeHint(c)));

    // These texts are used to build rows in network_row_from and the summary in
    // show_adopted_screen.
    display_texts& t = setup_.texts;
    t.colours = {text({"Text", "SingleColor", "Single color"}), text({"Text", "TwoColors", "Two colors"}),
                 text({"Text", "ThreeColors", "Three colors"})};
    t.oe = {text({"Setup", "Low", "Low"}), text({"Setup", "Hight", "Hight"}), text({"Setup", "Default", "Default"})};
    t.da = {text({"Setup", "Negative", "Negative"}), text({"Setup", "Positive", "Positive"}),
            text({"Setup", "Default", "Default"})};
    t.network = text({"Text", "Network", "Network"});
    t.serial = text({"Setup", "Serial", "Serial"});

    // The pop-up entries follow the newly translated captions.
    if (popup_setting_) popup_setting_->setText(ui_->btn_setting->text() + QLatin1Char('&'));
    if (popup_program_ && program_source_) popup_program_->setText(program_source_->text());
}

void TForm14::show_adopted_screen(const control_card_struct& card) {
    // With workspace unset, every target is default. The summary step runs only when there is an
    // attributes window, and the region fitting runs only when there is a play list.
    const screen_ui_targets targets = workspace ? workspace() : screen_ui_targets();
    if (targets.attributes) targets.attributes->fill_screen_summary(adopted_summary_rows(card, setup_.texts));
    apply_screen_to_ui(card, ledctl::controller_description(), targets);
    if (play_list_struct* programs = card_play_list()) fit_screen_regions(*programs);
    relayout_screen(card, targets);
}
