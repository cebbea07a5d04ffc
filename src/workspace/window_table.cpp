// The window creation table.
#include "window_table.h"

#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "ShowHint.h"
#include "about.h"
#include "display.h"
#include "link/dialogs/ServerManage.h"
#include "link/dialogs/ServerSetting.h"
#include "link/dialogs/TimerForSwitch.h"
#include "link/dialogs/bright.h"
#include "link/dialogs/device_list.h"
#include "link/dialogs/led_setting.h"
#include "link/dialogs/net_setting.h"
#include "mainform.h"
#include "program.h"
#include "prompt.h"
#include "standins.h"
#include "warn.h"
#include "window_roles.h"

namespace {
// The QPointer becomes null when the window is deleted anywhere. A deleted window then reads as
// not created, and create_registered_windows makes it again.
struct registry_entry {
    window_entry entry;
    QPointer<QWidget> alive;
};
// Does nothing when w is not a Form, so a wrong class name loads no captions.
template <class Form> void load_form_captions(QWidget* w) {
    if (auto* f = qobject_cast<Form*>(w)) f->load_captions();
}

// A function-local static is built on first use, so register_window works whenever it is first
// called.
std::vector<registry_entry>& registry() {
    static std::vector<registry_entry> r;
    return r;
}
}  // namespace

// A registration with the same class name is removed before the new one is added; the new one
// keeps its own order, not the old one's place.
void register_window(int order, const QString& class_name, std::function<QWidget*()> create,
                     std::function<void(QWidget*)> load_captions) {
    auto& r = registry();
    r.erase(
        std::remove_if(r.begin(), r.end(), [&](const registry_entry& e) { return e.entry.class_name == class_name; }),
        r.end());
    registry_entry e;
    e.entry.order = order;
    e.entry.class_name = class_name;
    e.entry.create = std::move(create);
    e.entry.load_captions = std::move(load_captions);
    r.push_back(std::move(e));
    // Stable, so entries with equal orders keep the order in which they were registered.
    std::stable_sort(r.begin(), r.end(),
                     [](const registry_entry& a, const registry_entry& b) { return a.entry.order < b.entry.order; });
}

// Windows are made in ascending order, so a creator may look up any window with a lower order:
// TForm16 finds TForm10, and TForm20 finds TForm19.
void create_registered_windows() {
    for (auto& e : registry()) {
        // Windows still alive are skipped, so a second call makes only those that are missing.
        if (e.alive) continue;
        // An entry without a creator gets a null instance and stays not created.
        QWidget* w = e.entry.create ? e.entry.create() : nullptr;
        e.entry.instance = w;
        e.alive = w;
    }
}

QWidget* created_window(const QString& class_name) {
    for (auto& e : registry())
        if (e.entry.class_name == class_name) return e.alive.data();
    return nullptr;
}

// Each target is null when its window is not created or does not take that role; callers must
// allow for any of them being missing.
screen_ui_targets workspace_screen_targets() {
    screen_ui_targets t;
    t.attributes = created_window_as<attribute_panel_role>(QStringLiteral("TForm3"));
    t.text_editor = created_window_as<text_editor_colour_sink>(QStringLiteral("TForm7"));
    t.commands = created_window_as<region_command_sink>(QStringLiteral("TForm1"));
    t.canvas = created_window_as<screen_canvas_sink>(QStringLiteral("TForm4"));
    t.tree = created_window_as<screen_tree_role>(QStringLiteral("TForm2"));
    return t;
}

const window_entry* find_window_entry(const QString& class_name) {
    for (auto& e : registry())
        if (e.entry.class_name == class_name) {
            // instance is refreshed from the QPointer so it reads null after a deletion. The
            // returned pointer points into the vector and is invalidated by the next
            // register_window.
            e.entry.instance = e.alive.data();
            return &e.entry;
        }
    return nullptr;
}

QStringList registered_window_names() {
    QStringList names;
    for (const auto& e : registry()) names << e.entry.class_name;
    return names;
}

void destroy_registered_windows() {
    auto& r = registry();
    // The main window last: the others may be docked into it.
    for (auto it = r.rbegin(); it != r.rend(); ++it) {
        // Windows docked in the main window are deleted here first, which also nulls their
        // QPointers so the second loop cannot delete them twice.
        if (it->alive && it->entry.class_name != QLatin1String("TForm1")) delete it->alive.data();
        it->entry.instance = nullptr;
    }
    // After the first loop only TForm1 can still be alive, so this deletes the main window last.
    for (auto& e : r)
        if (e.alive) delete e.alive.data();
}

void clear_window_registry() {
    destroy_registered_windows();
    // Unlike destroy_registered_windows, this forgets the registrations as well, so nothing is
    // created until windows are registered again.
    registry().clear();
}

const QStringList& caption_loader_order() {
    static const QStringList order = {
        QStringLiteral("TForm3"),  QStringLiteral("TForm9"),  QStringLiteral("TForm10"),
        QStringLiteral("TForm12"), QStringLiteral("TForm13"), QStringLiteral("TForm14"),
        QStringLiteral("TForm16"), QStringLiteral("TForm2"),  QStringLiteral("TForm18"),
    };
    return order;
}

void connect_tree_and_canvas() {
    // The canvas comes from Form4, not from the registry: this runs inside the canvas's own
    // creator, before create_registered_windows has recorded it. Each side is wired only if it
    // exists.
    auto* tree = qobject_cast<TForm2*>(created_window(QStringLiteral("TForm2")));
    auto* canvas = Form4;
    auto* attr = dynamic_cast<AttributePanelPort*>(created_window(QStringLiteral("TForm3")));
    if (tree) {
        tree->set_canvas(canvas);
        tree->set_attribute_panel(attr);
        if (Form1) tree->FormCreate(Form1->menu(QStringLiteral("N31")));
        // The targets are gathered when the callback runs, so windows created after this point are
        // included.
        tree->apply_screen_to_ui = [] { apply_screen_to_ui(workspace_screen_targets()); };
    }
    if (canvas) {
        canvas->set_tree(tree);
        canvas->set_attribute_panel(attr);
        if (Form1)
            QObject::connect(canvas, &TForm4::delete_requested, Form1, [] {
                if (QAction* del = Form1 ? Form1->item(QStringLiteral("btn_delete")) : nullptr) del->trigger();
            });
    }
}

// The orders leave gaps (7, 12, 13, 14 and from 20) for windows registered elsewhere. The main
// window at order 1 must exist before later creators pass Form1 as their parent.
void register_workspace_windows() {
    register_window(1, QStringLiteral("TForm1"), [] {
        Form1 = new TForm1();
        return static_cast<QWidget*>(Form1);
    });
    register_window(
        2, QStringLiteral("TForm2"), [] { return static_cast<QWidget*>(new TForm2()); }, &load_form_captions<TForm2>);
    register_window(3, QStringLiteral("TForm3"), [] { return static_cast<QWidget*>(new standin_attribute_window()); });
    // Order 4 runs after the tree (2) and the attribute panel (3), so connect_tree_and_canvas
    // finds both.
    register_window(4, QStringLiteral("TForm4"), [] {
        auto* canvas = new TForm4();
        connect_tree_and_canvas();
        return static_cast<QWidget*>(canvas);
    });
    register_window(5, QStringLiteral("TForm5"), [] {
        Form5 = new TForm5();
        // An existing log is kept; this window becomes the log only when none is set.
        if (!services().log) services().log = Form5;
        return static_cast<QWidget*>(Form5);
    });
    register_window(6, QStringLiteral("TForm6"), [] {
        Form6 = new TForm6(Form1);
        return static_cast<QWidget*>(Form6);
    });
    register_window(
        8, QStringLiteral("TForm9"), [] { return static_cast<QWidget*>(new TForm9(Form1)); },
        [](QWidget* w) {
            if (auto* send = qobject_cast<TForm9*>(w)) send->load_captions();
        });
    register_window(
        9, QStringLiteral("TForm10"),
        [] {
            auto* screen = new TForm10(Form1);
            // A function pointer, not a snapshot, so the screen dialog sees the windows as created
            // at each use.
            screen->workspace = &workspace_screen_targets;
            return static_cast<QWidget*>(screen);
        },
        &load_form_captions<TForm10>);
    register_window(10, QStringLiteral("TForm11"), [] {
        Form11 = new TForm11(Form1);
        return static_cast<QWidget*>(Form11);
    });
    register_window(16, QStringLiteral("TForm17"), [] {
        Form17 = new TForm17();
        return static_cast<QWidget*>(Form17);
    });
    register_controller_settings_windows();
    register_search_window();
    register_usb_and_firmware_windows();
}

// The controller settings dialogs and the relay-server windows.
void register_controller_settings_windows() {
    register_window(
        11, QStringLiteral("TForm12"), [] { return static_cast<QWidget*>(new TForm12(Form1)); },
        &load_form_captions<TForm12>);
    register_window(
        15, QStringLiteral("TForm16"),
        [] {
            auto* net = new TForm16(Form1);
            // TForm10 (order 9) is made before this window (order 15); if it is missing, the
            // dialog is simply not handed over.
            if (auto* screen = created_window_as<TForm10>(QStringLiteral("TForm10")))
                screen->set_net_setting_dialog(net);
            return static_cast<QWidget*>(net);
        },
        &load_form_captions<TForm16>);
    register_window(
        17, QStringLiteral("TForm18"), [] { return static_cast<QWidget*>(new TForm18(Form1)); },
        &load_form_captions<TForm18>);
    register_window(18, QStringLiteral("TForm19"), [] {
        auto* login = new TForm19(Form1);
        // Start-up reads the four fields from config.cfg (an older file's
        // password included) after every window is made.
        if (Form1)
            QObject::connect(Form1, &TForm1::settings_restored, login, [login] {
                const remembered_settings& r = Form1->remembered;
                login->set_fields({r.server_ip, r.server_port, r.server_name, r.server_password});
            });
        return static_cast<QWidget*>(login);
    });
    register_window(19, QStringLiteral("TForm20"), [] {
        auto* list = new TForm20();
        // TForm19 has order 18, so it already exists when the list (order 19) is made.
        if (auto* login = created_window_as<TForm19>(QStringLiteral("TForm19"))) login->set_terminal_list(list);
        return static_cast<QWidget*>(list);
    });
}
