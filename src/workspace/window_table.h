#pragma once
// The windows made at start, in the order of the creation table. Each entry
// is registered under its class name with its place in the order; a later
// registration of the same class name replaces the earlier one (that is how a
// finished window takes the place of its stand-in). The main window comes
// first; every other window is created hidden.
//
// Orders: 1 TForm1 main window, 2 TForm2 screen tree, 3 TForm3 attribute
// panel, 4 TForm4 canvas, 5 TForm5 message log, 6 TForm6 progress, 7 TForm7
// text editor, 8 TForm9 sending, 9 TForm10 screen parameters, 10 TForm11
// about, 11 TForm12 brightness, 12 TForm13 USB, 13 TForm14 search, 14 TForm15
// controller program, 15 TForm16 network, 16 TForm17 hint, 17 TForm18 timer
// switch, 18 TForm19 relay login, 19 TForm20 terminal list, 20 TNewTable,
// 21 TSplitFm, 22 TImportXlsFrm.
#include <QString>
#include <QWidget>
#include <functional>

#include "link/screen_ui.h"

struct window_entry {
    int order = 0;
    QString class_name;
    std::function<QWidget*()> create;
    // The window's caption loader, run when a language is applied.
    std::function<void(QWidget* window)> load_captions;
    QWidget* instance = nullptr;
};

void register_window(int order, const QString& class_name, std::function<QWidget*()> create,
                     std::function<void(QWidget*)> load_captions = {});
// Creates every registered window in order.
void create_registered_windows();
// The created window of a class, or null.
QWidget* created_window(const QString& class_name);
// The same window as the type a caller needs (a window class or one of the
// roles in window_roles.h); null when none was created or it is not of W.
template <class W> W* created_window_as(const QString& class_name) {
    return dynamic_cast<W*>(created_window(class_name));
}
// The windows a change of the screen's controller settings refreshes, as
// created now (a window not created, or not taking that role, is left out).
screen_ui_targets workspace_screen_targets();
const window_entry* find_window_entry(const QString& class_name);
// The class names registered, in creation order.
QStringList registered_window_names();
// Destroys the created windows in reverse order and forgets them (end of run,
// tests); the registrations stay.
void destroy_registered_windows();
void clear_window_registry();

// The order in which the caption loaders run when a language is applied.
const QStringList& caption_loader_order();

// The workspace's own windows and the stand-ins of those not built yet.
void register_workspace_windows();
// The brightness, network, timer-switch and relay-server windows (orders 11,
// 15, 17, 18, 19); part of the above.
void register_controller_settings_windows();
// Introduces the screen tree, the canvas and the attribute panel to each
// other and to the main window's edit menu (run when the canvas is made).
void connect_tree_and_canvas();
// The search dialog (order 13); part of register_workspace_windows.
void register_search_window();
// The USB update dialog and the controller program dialog (orders 12 and
// 14); part of register_workspace_windows.
void register_usb_and_firmware_windows();
// Shows the controller program dialog for a controller-type code.
void open_controller_program_dialog(int type_code);
