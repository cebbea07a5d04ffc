// TForm1, the main window.
#include "mainform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>

#include "Dll_interface.h"
#include "ShowHint.h"
#include "about.h"
#include "appconfig.h"
#include "hostlink.h"
#include "httpget.h"
#include "imagelist.h"
#include "inputbox.h"
#include "language.h"
#include "link/dialogs/device_list.h"
#include "model/Struct.h"
#include "model/message_text.h"
#include "model/projectfile/project_file.h"
#include "platform/apppaths.h"
#include "platform/file_names.h"
#include "program.h"
#include "program_start.h"
#include "qt_translation.h"
#include "render/program_file.h"
#include "stop_signals.h"
#include "ui_mainform.h"
#include "widgets/deferred_work.h"
#include "widgets/plain_text.h"
#include "window_fit.h"
#include "window_table.h"

TForm1* Form1 = nullptr;

namespace {
bool g_page_fetch_started = false;

// The docking rule of the side panels: the docked window's own size, or 500
// when that is below 2 or 500 and above.
int dock_extent(int tag) { return (tag < 2 || tag >= 500) ? 500 : tag; }
constexpr int kLeftPanelMinimum = 185;
constexpr QSize kDesignSize(1239, 795);  // client area
constexpr message_text kInstallAgain{"FileMissingInstallAgain", "Cannot find %1; please install the program again!",
                                     u"找不到 %1  ,请重新安装!"};
constexpr message_text kLanguageFileMissing{"LanguageFileMissing", "%1 does not exist!", u"%1不存在!"};
}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), ui(new Ui::TForm1) {
    ui->setupUi(this);

    slphmglst1 = image_list(16);
    slphmglst2 = image_list(24);
    for (QAction* a : findChildren<QAction*>()) {
        const QVariant image = a->property("imageIndex");
        if (image.isValid()) a->setIcon(slphmglst1.value(image.toInt()));
        a->setText(ws::shown_caption(a->text()));
    }
    // The menus' separators are items of their own, named as the commands are.
    const std::pair<QMenu*, QStringList> separators[] = {
        {ui->N1, {QStringLiteral("N10"), QStringLiteral("N49")}},
        {ui->N2, {QStringLiteral("N13"), QStringLiteral("N18"), QStringLiteral("N20")}},
        {ui->N31, {QStringLiteral("N33"), QStringLiteral("N41")}},
    };
    for (const auto& [m, names] : separators) {
        int i = 0;
        for (QAction* a : m->actions())
            if (a->isSeparator() && i < names.size()) a->setObjectName(names[i++]);
    }
    ui->tlb_main->setFixedHeight(30);
    for (QAction* a : ui->tlb_main->actions())
        if (QWidget* b = ui->tlb_main->widgetForAction(a); b && !a->isSeparator()) b->setMinimumWidth(65);
    if (auto* b = qobject_cast<QToolButton*>(ui->tlb_main->widgetForAction(ui->btn_preview))) {
        b->setMenu(ui->pm_play);
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }

    // Status bar panels; the second shows the link state and grows with it.
    for (int i = 0; i < 2; ++i) {
        stat1_panel[i] = plain_label(this);
        stat1_panel[i]->setObjectName(QStringLiteral("stat1_panel%1").arg(i));
        if (i == 0)
            stat1_panel[i]->setFixedWidth(165);
        else
            stat1_panel[i]->setMinimumWidth(120);
        ui->stat1->addWidget(stat1_panel[i]);
    }

    // Hidden work components, kept in the scroll box as the canvas's siblings.
    redt_1 = new QTextEdit(ui->scrlbx_display_contents);
    redt_1->setObjectName(QStringLiteral("redt_1"));
    redt_1->setFont(QFont(QStringLiteral("Tahoma")));
    when_first_shown(redt_1, [this] { redt_1->setStyleSheet(QStringLiteral("background: black;")); });
    redt_1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    redt_1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    redt_1->hide();
    rve1 = new QTextEdit(ui->scrlbx_display_contents);
    rve1->setObjectName(QStringLiteral("rve1"));
    rve1->hide();

    ui->pnl_right->hide();
    ui->scrlbx_display->setBackgroundRole(QPalette::Dark);
    ui->scrlbx_display->viewport()->installEventFilter(this);
    ui->scrlbx_display_contents->installEventFilter(this);

    tmr_get = new QTimer(this);
    tmr_get->setObjectName(QStringLiteral("tmr_get"));
    tmr_get->setSingleShot(true);
    tmr_get->setInterval(10000);
    connect(tmr_get, &QTimer::timeout, this, &TForm1::tmr_getTimer);

    connect(ui->N4, &QAction::triggered, this, &TForm1::N4Click);
    connect(ui->N11, &QAction::triggered, this, &TForm1::N11Click);
    connect(ui->N43, &QAction::triggered, this, &TForm1::N43Click);
    connect(ui->N44, &QAction::triggered, this, &TForm1::N44Click);
    for (QAction* a : {ui->N5, ui->N901, ui->N1801, ui->N2701}) connect(a, &QAction::triggered, this, &TForm1::N5Click);
    bind_controller_settings_commands();
    bind_commands();
    bind_search_commands();

    if (!services().workspace) services().workspace = this;
    FormCreate();
    first_show_ = when_first_shown(this, [this] { FormShow(); });
    tmr_get->start();
}

TForm1::~TForm1() {
    if (services().workspace == this) services().workspace = nullptr;
    if (language_ini && services().language_ini == language_ini.get()) services().language_ini = nullptr;
    if (Form1 == this) Form1 = nullptr;
    delete ui;
}

QAction* TForm1::item(const QString& name) const {
    if (auto* a = findChild<QAction*>(name)) return a;
    if (auto* m = menu(name)) return m->menuAction();
    return nullptr;
}

QMenu* TForm1::menu(const QString& name) const { return findChild<QMenu*>(name); }

QWidget* TForm1::tree_window() const { return created_window(QStringLiteral("TForm2")); }
QWidget* TForm1::attribute_window() const { return created_window(QStringLiteral("TForm3")); }
QWidget* TForm1::canvas_window() const { return created_window(QStringLiteral("TForm4")); }

QTreeWidget* TForm1::tree_view() const {
    auto* tree = created_window_as<screen_tree_role>(QStringLiteral("TForm2"));
    return tree ? tree->screen_tree() : nullptr;
}

bool TForm1::page_fetch_started() { return g_page_fetch_started; }
void TForm1::reset_page_fetch_flag() { g_page_fetch_started = false; }

// ---------------------------------------------------------------------------
// Creation, first show, timer, shutdown

void TForm1::FormCreate() {
    ws::apply_config_code_pages();
    announce_to_host(host_args(), std::uintptr_t(winId()), 0);

    use_program_icon();

    const QString title = ws::config_title();
    QGuiApplication::setApplicationDisplayName(title);
    setWindowTitle(plain_window_title(title));

    tmp_path = plat::programFile(QStringLiteral("tmp/"));
    QDir().mkpath(tmp_path);
    prj_tmp_path = plat::programFile(QStringLiteral("prj_tmp/"));
    QDir().mkpath(prj_tmp_path + QStringLiteral("txt"));
    QDir().mkpath(prj_tmp_path + QStringLiteral("doc"));
    services().prj_tmp_path = prj_tmp_path;
}

void TForm1::set_link_status(const QString& text) {
    if (stat1_panel[1]) stat1_panel[1]->setText(text);
}

bool TForm1::first_shown() const { return first_show_ && first_show_->done(); }

void TForm1::fail_start() {
    start_failed_ = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TForm1::FormShow() {
    if (const QString refused = ws::config_refusal_text(); !refused.isEmpty()) message_box(refused);
    ws::apply_config_server_defaults();
    ensure_media_edt();

    if (!QFileInfo(plat::programFile(QStringLiteral("led.ctl"))).isFile()) {
        message_box(language_text_or(kInstallAgain).arg(QStringLiteral("led.ctl")));
        fail_start();
        return;
    }
    const QString weatherPath = plat::programFile(QStringLiteral("Weather.dll"));
    if (!QFileInfo(weatherPath).isFile() || !bind_weather_library(weatherPath)) {
        message_box(QStringLiteral("\"Weather.dll\" Error!"));
        fail_start();
        return;
    }
    weather().W_Init();

    img1 = QImage(1, 1, QImage::Format_RGB888);
    img1.fill(Qt::black);
    img2 = QImage(1, 1, QImage::Format_RGB888);

    // Without a window manager the maximised state alone changes nothing, so
    // the window takes the available area itself; what a window manager
    // restores that to is fitted again when the restore leaves the screen.
    keep_restored_on_screen(this, kDesignSize);
    if (QScreen* s = screen()) setGeometry(s->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);

    screen_struct* screen = current_screen();
    const control_card_struct* card = (screen && screen->play_list) ? &screen->play_list->card : nullptr;

    if (QWidget* tree = tree_window()) dock_window(ui->pnl_left, tree, tree->width(), Qt::Horizontal);
    if (QWidget* attr = attribute_window()) {
        attr->setFixedHeight(224);
        dock_window(ui->pnl_bottom, attr, attr->height(), Qt::Vertical);
    }
    ui->pnl_right->hide();

    if (auto* attr = created_window_as<attribute_panel_role>(QStringLiteral("TForm3")); attr && card)
        attr->show_screen_size(card->Screen_Width, card->Screen_Height);

    if (QWidget* canvas = canvas_window()) {
        canvas->setParent(ui->scrlbx_display_contents);
        const QSize size = card ? QSize(card->Screen_Width, card->Screen_Height) : QSize(512, 32);
        canvas->setGeometry(QRect(QPoint(0, 0), size));
        ui->scrlbx_display_contents->resize(size);
        canvas->show();
    }

    language_ini.reset();
    services().language_ini = nullptr;
    ws::use_qt_translation(ws::qt_translation_for(nullptr));
    build_language_menu();
    const QString stored = ws::config_language();
    if (stored != QLatin1String("null")) {
        QList<ws::language_entry> entries;
        for (QAction* a : language_items) entries.append({a->text(), a->data().toString()});
        const int i = ws::find_language(entries, stored);
        if (i >= 0) apply_language(language_items[i]);
    }

    remembered.server_ip = ws::cfg_read_string(ws::kServerIp, QString());
    remembered.server_port = ws::cfg_read_string(ws::kServerPort, QStringLiteral("50615"));
    remembered.server_name = ws::cfg_read_string(ws::kServerName, QString());
    remembered.server_password = ws::cfg_read_string(ws::kServerPassword, QString());
    pm_play_tag = ws::config_preview_mode();
    use_large_icons(ws::config_large_icons());
    remembered.auto_clear = ws::config_auto_clear();
    remembered.auto_close = ws::config_auto_close();
    if (auto* send = created_window_as<TForm9>(QStringLiteral("TForm9"))) {
        send->set_sending_options(remembered.auto_clear, remembered.auto_close);
        send->link().status = this;
    }
    for (QAction* a : ui->pm_play->actions()) a->setChecked(a->property("tag").toInt() == pm_play_tag);

    const QString last = ws::config_last_project();
    if (plat::is_file(last)) {
        open_project_command(last);
    } else {
        remembered.usb_tick_param_scan = true;
    }
    // Without a project the screen node is selected, so the panel shows the
    // screen's summary and size as it does after any other selection.
    if (Form2 && Form2->selected_level() < 0) Form2->select_first_node();
    emit settings_restored();

    if (Form17) {
        Form17->setParent(this, Qt::Widget);
        Form17->hide();
    }
}

void TForm1::dock_window(QDockWidget* site, QWidget* window, int tag, Qt::Orientation along) {
    site->setWidget(window);
    site->setWindowTitle(window->windowTitle());
    window->show();
    site->show();
    resizeDocks({site}, {dock_extent(tag)}, along);
}

// The operator may not leave the tree's splitter left of 185 pixels: a drag
// that made the tree narrower than that puts it back there when the button
// is let go (the window moves its splitters itself, at its next turn).
bool TForm1::event(QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) tree_width_at_press_ = ui->pnl_left->width();
    const bool handled = QMainWindow::event(e);
    QDockWidget* tree = ui->pnl_left;
    if (e->type() == QEvent::MouseButtonRelease && tree->width() != tree_width_at_press_ &&
        tree->width() < kLeftPanelMinimum && tree->isVisible() && !tree->isFloating())
        resizeDocks({tree}, {kLeftPanelMinimum}, Qt::Horizontal);
    return handled;
}

// A press on the grey around the canvas is the scroll box's own.
bool TForm1::eventFilter(QObject* watched, QEvent* e) {
    if ((watched == ui->scrlbx_display->viewport() || watched == ui->scrlbx_display_contents) &&
        e->type() == QEvent::MouseButtonPress) {
        auto* w = static_cast<QWidget*>(watched);
        if (!w->childAt(static_cast<QMouseEvent*>(e)->position().toPoint())) scrlbx_displayMouseDown();
    }
    return QMainWindow::eventFilter(watched, e);
}

void TForm1::scrlbx_displayMouseDown() {
    if (Form2 && Form2->selected_level() == 2) Form2->select_parent_program_node();
}

void TForm1::tmr_getTimer() {
    tmr_get->stop();
    if (g_page_fetch_started) return;
    g_page_fetch_started = true;
    const QString address = ws::config_page_address();
    httpget::start_page_fetch(address.isEmpty() ? QUrl() : QUrl(address));
}

void TForm1::closeEvent(QCloseEvent* e) {
    if (FormCloseQuery())
        e->accept();
    else
        e->ignore();
}

void TForm1::stop_transfer() {
    link_context* link = current_link();
    if (!link) return;
    // The message log ends with the program: from a stop signal on, the
    // stop is said where it stays.
    if (stop_signal_received()) link->tell_stopped = report_unattended;
    link->stop_transfer_and_wait();
}

// False when the window stays: the operator cancelled the close to go on
// working with a project that could not be kept.
bool TForm1::FormCloseQuery() {
    if (closed_) return true;
    // A close asked again while this one waits for the operator's answer
    // (a stop signal among them) is decided by that answer.
    if (closing_) return false;
    closing_ = true;
    // On a stop signal a transfer to the controller stops at its next frame,
    // and the shutdown save follows once its link is closed.
    if (stop_signal_received()) stop_transfer();
    const bool keep_working = !keep_project_at_close();
    closing_ = false;
    if (keep_working) return false;

    closed_ = true;
    tmr_get->stop();
    httpget::stop_running();
    // An operator's close stops a transfer that still runs once the project
    // is kept and the window is really going.
    stop_transfer();
    // The language file stays with the window until it is gone: what the
    // closing windows still say (a document that fails to save as its box
    // loses the focus) is said in the language of the rest.
    return true;
}

// ---------------------------------------------------------------------------
// Languages

void TForm1::build_language_menu() {
    for (QAction* a : language_items) {
        ui->N15->removeAction(a);
        delete a;
    }
    language_items.clear();
    for (const ws::language_entry& e : ws::read_language_list(plat::programFolder())) {
        auto* a = new QAction(e.caption, this);
        a->setData(e.file);
        a->setStatusTip(e.file);
        connect(a, &QAction::triggered, this, [this, a] { apply_language(a); });
        ui->N15->addAction(a);
        language_items.append(a);
    }
}

void TForm1::apply_language(QAction* sender) {
    if (!sender) return;
    language_path() = sender->data().toString();
    if (!QFileInfo(language_path()).isFile()) {
        message_box(language_text_or(kLanguageFileMissing).arg(language_path()));
        return;
    }
    if (services().language_ini == language_ini.get()) services().language_ini = nullptr;
    language_ini = std::make_unique<IniLanguageFile>(language_path());
    services().language_ini = language_ini.get();
    ws::use_qt_translation(ws::qt_translation_for(language_ini.get()));
    apply_captions(*language_ini);

    for (const QString& name : caption_loader_order()) {
        const window_entry* e = find_window_entry(name);
        if (e && e->instance && e->load_captions) e->load_captions(e->instance);
    }
    // Docked windows may have new captions now.
    for (QDockWidget* site : {ui->pnl_left, ui->pnl_bottom, ui->pnl_right})
        if (site->widget()) site->setWindowTitle(site->widget()->windowTitle());
    // So may what the region previews write of their own (a picture being read, or unreadable).
    if (const screen_struct* s = current_screen(); s && s->play_list && s->play_list->current_program)
        for (window_struct* w : render::regions_of(*s->play_list->current_program))
            if (w->region_panel) draw_window_preview(w);
    ws::cfg_write_string(ws::kLanguage, sender->text());
}

void TForm1::apply_captions(const LanguageFile& lang) {
    const QString menuSection = QStringLiteral("menu");
    for (const ws::caption_row& r : ws::menu_caption_table()) {
        const QString text =
            ws::shown_caption(lang.readString(menuSection, QString::fromUtf8(r.key), QString::fromUtf8(r.english)));
        if (QMenu* m = menu(QString::fromUtf8(r.control)))
            m->setTitle(text);
        else if (QAction* a = findChild<QAction*>(QString::fromUtf8(r.control)))
            a->setText(text);
    }
    const QString buttonSection = QStringLiteral("button");
    for (const ws::caption_row& r : ws::button_caption_table())
        if (QAction* a = findChild<QAction*>(QString::fromUtf8(r.control)))
            a->setText(lang.readString(buttonSection, QString::fromUtf8(r.key), QString::fromUtf8(r.english)));
    if (QTreeWidget* tv = tree_view(); tv && tv->topLevelItemCount() > 0)
        tv->topLevelItem(0)->setText(
            0, lang.readString(QStringLiteral("Text"), QStringLiteral("Screen"), QStringLiteral("Screen")) +
                   QStringLiteral("-1"));
    if (Form11)
        Form11->setWindowTitle(
            lang.readString(QStringLiteral("About"), QStringLiteral("About"), QStringLiteral("About")));
}

// ---------------------------------------------------------------------------
// Commands of this window's own settings

void TForm1::N4Click() { close(); }

void TForm1::N11Click() {
    if (!Form11) return;
    Form11->move(geometry().center() - Form11->rect().center());
    Form11->exec();
}

void TForm1::use_large_icons(bool large) {
    ui->N43->setChecked(large);
    ui->N44->setChecked(!large);
    const QList<QIcon>& images = large ? slphmglst2 : slphmglst1;
    ui->tlb_main->setIconSize(large ? QSize(24, 24) : QSize(16, 16));
    for (QAction* a : ui->tlb_main->actions())
        if (a->property("imageIndex").isValid()) a->setIcon(images.value(a->property("imageIndex").toInt()));
    ui->tlb_main->setFixedHeight(large ? 38 : 30);
}

void TForm1::N43Click() {
    use_large_icons(true);
    ws::cfg_write_integer(ws::kIconsSize, 1);
}

void TForm1::N44Click() {
    use_large_icons(false);
    ws::cfg_write_integer(ws::kIconsSize, 0);
}

void TForm1::N5Click() {
    auto* a = qobject_cast<QAction*>(sender());
    if (!a) return;
    pm_play_tag = a->property("tag").toInt();
    for (QAction* x : ui->pm_play->actions()) x->setChecked(x == a);
    ws::cfg_write_string(ws::kPreviewMode, QString::asprintf("%i", pm_play_tag));
    sbtn_playClick();
}

// ---------------------------------------------------------------------------
// Region-adding commands by what the controller type shows

void TForm1::set_region_command_enabled(const region_command& command, bool enabled) {
    for (const char* name : {command.tool_button, command.menu_item})
        if (name)
            if (QAction* a = item(QString::fromLatin1(name))) a->setEnabled(enabled);
}
