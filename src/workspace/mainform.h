#pragma once
// TForm1, the main window: creation, first show (checks, docking, language, remembered
// settings, reopening the last project), the page-fetch timer and the
// shutdown save. The menus and the tool bar carry every command item; the
// editing, preview and send commands are bound by their handler names
// (mainform_commands.cpp, mainform_preview.cpp), the dialog commands where
// the windows they open are built.
#include <QAction>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "file_dialogs.h"
#include "link/link_context.h"
#include "link/screen_ui.h"
#include "model/projectfile/project_keeping.h"
#include "model/services.h"
#include "window_roles.h"

namespace Ui {
class TForm1;
}
class deferred_work;
class preview_player;
struct screen_struct;
struct message_text;

struct remembered_settings {
    QString server_ip;
    QString server_port = QStringLiteral("50615");
    QString server_name;
    QString server_password;
    bool auto_clear = false;
    bool auto_close = false;
    // Set when no project was reopened: the USB dialog then starts with its
    // parameter and scan boxes ticked.
    bool usb_tick_param_scan = false;
};

class TForm1 : public QMainWindow, public WorkspaceCommands, public LinkStatusPanel, public region_command_sink {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Hidden work components (used by the renderer and the attribute panel).
    QImage img1, img2, img3;
    QTextEdit* redt_1 = nullptr;
    QTextEdit* rve1 = nullptr;
    QTimer* tmr_get = nullptr;
    QLabel* stat1_panel[2] = {nullptr, nullptr};
    QList<QIcon> slphmglst1, slphmglst2;

    QString tmp_path;      // "<program folder>tmp/"
    QString prj_tmp_path;  // "<program folder>prj_tmp/"
    std::unique_ptr<IniLanguageFile> language_ini;
    QList<QAction*> language_items;  // the items of N15, hint = file path
    remembered_settings remembered;
    int pm_play_tag = 0;  // the preview rotation

    // A menu item, menu or tool button by its name.
    QAction* item(const QString& name) const;
    QMenu* menu(const QString& name) const;
    // The docked windows, by their roles.
    QWidget* tree_window() const;
    QWidget* attribute_window() const;
    QWidget* canvas_window() const;

    // The link's state goes into the second panel of the status bar.
    void set_link_status(const QString& text) override;
    QTreeWidget* tree_view() const;  // the screen tree's view, when there is one

    bool start_failed() const { return start_failed_; }
    bool first_shown() const;
    static bool page_fetch_started();
    static void reset_page_fetch_flag();  // tests

    // WorkspaceCommands: the tree, canvas and model kept in step
    // (mainform_tree.cpp).
    void sbtn_newClick() override;
    void sbtn_programClick() override;
    bool add_region_ui(int type) override;
    bool tree_has_selection() override;
    QString selected_node_text() override;
    void set_selected_node_text(const QString& text) override;
    void select_first_nodes() override;
    int regions_per_program() const override;

    // The region-adding commands the controller type allows.
    void set_region_command_enabled(const region_command& command, bool enabled) override;

    // ---- Commands of the menus and the tool bar (mainform_commands.cpp,
    // mainform_preview.cpp) ----
    // The file dialogs; tests put their own choice here. Empty: run_file_dialog.
    std::function<QString(file_dialog)> choose_file;
    // The preview player last started, null before the first preview.
    preview_player* player() const { return player_; }

signals:
    // After the first show has read the remembered settings (dialogs that
    // are built later take theirs from `remembered`).
    void settings_restored();

public slots:
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void tmr_getTimer();
    // A press on the scroll box around the canvas: a selected region's
    // program node is selected.
    void scrlbx_displayMouseDown();
    void apply_language(QAction* sender);
    void N4Click();
    void N11Click();
    void N43Click();
    void N44Click();
    void N5Click();
    // Controller settings (mainform_settings.cpp).
    void N12Click();
    void sbtn_lightClick();
    void N45Click();
    // Screen parameters behind the access code, and the controller's clock.
    void N6Click();
    void N14Click();
    // The controller program dialog for the current screen's controller type.
    void N52Click();
    // The search dialog and play control (mainform_search.cpp).
    void N16Click();
    void sbtn_searchClick();
    void N21Click();

    // File commands. The tool buttons run the same handlers as the menu items.
    void N7Click();  // new project, after keeping the current one
    void sbtn_openClick();
    void sbtn_saveClick();
    void N8Click() { sbtn_openClick(); }
    void N9Click() { sbtn_saveClick(); }
    void N50Click();
    void N51Click();
    // Region commands, each adding its kind of region.
    void sbtn_singleClick();
    void sbtn_imageClick();
    void sbtn_clockClick();
    void sbtn_analogClick();
    void sbtn_timerClick();
    void sbtn_sensorClick();
    void sbtn_multifunctionClick();  // behind its access code
    void N46Click();
    void N47Click();
    void N48Click();
    void btn_festivalClick();
    void sbtn_delClick();
    // Preview, stop, send and USB.
    void sbtn_playClick();
    void sbtn_stopClick();
    void sbtn_sendClick();
    void sbtn_usbClick();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void bind_controller_settings_commands();
    void bind_commands();
    bool add_region_command(int type, const message_text* notice = nullptr);
    QString chosen_file(file_dialog kind);
    // Keeps the project as the shutdown does before a command replaces it;
    // false when the operator cancelled the command.
    bool keep_current_project(keeping_for why = keeping_for::replacing);
    // The shutdown save (project_keeping.h); "last_prj" names where the
    // project went. False when the operator cancelled the close.
    bool keep_project_at_close();
    void stop_transfer();
    void commit_pending_edits();
    void bind_search_commands();
    void build_language_menu();
    // The tool bar's image list and the view menu's checks; nothing is stored.
    void use_large_icons(bool large);
    void apply_captions(const LanguageFile& lang);
    void dock_window(QDockWidget* site, QWidget* window, int tag, Qt::Orientation along);
    void fail_start();

    Ui::TForm1* ui;
    const deferred_work* first_show_ = nullptr;  // FormShow
    int tree_width_at_press_ = -1;
    bool start_failed_ = false;
    bool closed_ = false;
    bool closing_ = false;  // the close waits for the operator's answer
    preview_player* player_ = nullptr;
};

extern TForm1* Form1;
