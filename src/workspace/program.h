#pragma once
// TForm2, the screen tree: screens, their programs and the programs' regions as a
// three-level tree. A node stands for the model item at the same position
// (its index, its parent's and its grandparent's); the tree keeps no
// pointers to model items, and a position beyond a list's count selects
// nothing. Selecting a node makes its items current, rebinds the canvas when
// the program changed, and fills the attribute panel's page for it.
#include <QIcon>
#include <QList>
#include <QWidget>
#include <functional>

#include "window_roles.h"

namespace Ui {
class TForm2;
}
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TForm4;
class AttributePanelPort;
struct program_struct;

class TForm2 : public QWidget, public screen_tree_role {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    void set_canvas(TForm4* canvas) { canvas_ = canvas; }
    void set_attribute_panel(AttributePanelPort* panel) { attr_ = panel; }
    // The screen capability refresh, run when a screen node is selected.
    std::function<void()> apply_screen_to_ui;

    QMenu* pm1 = nullptr;
    QList<QIcon> slphmglst1;
    QTreeWidget* tree() const;  // tv1
    QTreeWidget* screen_tree() override { return tree(); }

    // The program nodes of the current screen's node, for the walk after a
    // change of the screen's size.
    int program_node_count() override;
    int selected_program_position() override;
    void select_program_node(int k) override;
    void refresh_selected_node() override;

    // The selected node's level (0 screen, 1 program, 2 region), -1 for none.
    int selected_level() const;
    QString selected_text() const;
    void set_selected_text(const QString& text);
    void select_first_node();
    // The project reader's selection: the screen node, then its first child.
    void select_first_nodes();
    void select_first_program_node();
    // The node of region k of the current program, found from the selection.
    void select_region_node(int k);
    void select_parent_program_node();

    // New nodes, placed as the main window's commands place them, selected.
    // A program node goes to the position the model gave its program, so
    // the nodes always read in the model's order.
    void add_program_node(const QString& text, int position);
    void add_region_node(const QString& text, int type);
    // The nodes of a project being read: placed at their items' positions in
    // the model without selecting them (no selection handler runs), program
    // nodes opened as selecting them would. Until the reader selects its
    // first nodes, the node made last answers for the selection (level and
    // text) while the project is read.
    void add_read_program_node(const QString& text);
    void add_read_region_node(const QString& text, int type);
    // Back to the one screen node "显示屏1".
    void reset_nodes();
    // Removes the selected program or region node after its item left the
    // model, and selects its next sibling, else its previous one, else its
    // parent, which then becomes current through the selection handler.
    void remove_selected_node();

    static int image_of_region_type(int type);  // -1: the default image
    static int page_of_region_type(int type);   // -1 outside 0..10

public slots:
    void tv1Change();
    // Builds pm1 from the main window's edit menu.
    void FormCreate(QMenu* edit_menu);
    void load_captions();

private:
    void screen_node_selected(int index);
    void program_node_selected(int screen, int index, QTreeWidgetItem* node);
    void region_node_selected(int screen, int program, int index);
    void apply_program_border(const program_struct* program);
    void hide_panels();
    bool make_screen_current(int index);

    // The node a project being read made last; see add_read_program_node.
    QTreeWidgetItem* read_node() const;
    QTreeWidgetItem* answering_node() const;
    QTreeWidgetItem* insert_program_node(QTreeWidgetItem* screen, const QString& text, int position);
    QTreeWidgetItem* new_region_node(const QString& text, int type) const;

    Ui::TForm2* ui;
    QTreeWidgetItem* read_node_ = nullptr;
    TForm4* canvas_ = nullptr;
    AttributePanelPort* attr_ = nullptr;
    QMenu* edit_menu_ = nullptr;
    QList<QAction*> copied_;
};

extern TForm2* Form2;
