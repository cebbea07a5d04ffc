// The screen tree's nodes as the main window's commands make them, its
// pop-up menu copied from the edit menu, its captions and the red drawing of
// the selected node.
#include <QMenu>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>

#include "imagelist.h"
#include "model/Struct.h"
#include "model/services.h"
#include "program.h"
#include "ui_program.h"

// Set by the first TForm2 that is made, and cleared only when that same one is destroyed.
TForm2* Form2 = nullptr;

namespace {

// tv1CustomDrawItem: the selected node's text in red, every other node in the
// default colours.
class selected_red_delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Only the view's current index is recoloured, in both the plain and the highlighted text
    // role, so the selected node is red whether or not it is drawn highlighted.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        auto* view = qobject_cast<const QAbstractItemView*>(option->widget);
        if (!view || index != view->currentIndex()) return;
        option->palette.setColor(QPalette::Text, Qt::red);
        option->palette.setColor(QPalette::HighlightedText, Qt::red);
    }
};

// Position just after the edit menu's second separator, or -1.
int after_second_separator(const QList<QAction*>& items) {
    // With the items A, sep, B, sep, C it returns 4, the position of C. With fewer than two
    // separators it returns -1; a second separator at the very end gives items.size().
    int seen = 0;
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->isSeparator() && ++seen == 2) return i + 1;
    return -1;
}

}  // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent), ui(new Ui::TForm2) {
    ui->setupUi(this);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0));  // sky blue
    setPalette(pal);
    slphmglst1 = tree_image_list(20);
    ui->tv1->setItemDelegate(new selected_red_delegate(ui->tv1));
    // The form is expected to hold at least one top-level node, the first screen, when it is
    // built.
    ui->tv1->topLevelItem(0)->setIcon(0, slphmglst1.value(0));
    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    connect(ui->tv1, &QTreeWidget::currentItemChanged, this, &TForm2::tv1Change);
    connect(ui->tv1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pm1->popup(ui->tv1->viewport()->mapToGlobal(at)); });
    // The copies follow their commands' enabled state.
    connect(pm1, &QMenu::aboutToShow, this, [this] {
        // Each copy finds its command through the "source" property that FormCreate set; a copy
        // whose property holds no action keeps its state.
        for (QAction* copy : copied_)
            if (auto* source = copy->property("source").value<QAction*>()) copy->setEnabled(source->isEnabled());
    });
    if (!Form2) Form2 = this;
}

TForm2::~TForm2() {
    if (Form2 == this) Form2 = nullptr;
    delete ui;
}

QTreeWidget* TForm2::tree() const { return ui->tv1; }

// ---------------------------------------------------------------------------
// Tables

int TForm2::image_of_region_type(int type) {
    // Image index for each region type 0..10; -1 makes new_region_node leave the node without an
    // icon.
    static const int images[11] = {6, 7, 5, 8, 14, 15, 17, 16, -1, 18, 19};
    return type >= 0 && type <= 10 ? images[type] : -1;
}

int TForm2::page_of_region_type(int type) {
    // The attribute page for each region type 0..10, shown by region_node_selected.
    static const int pages[11] = {2, 3, 4, 5, 6, 7, 10, 8, 9, 11, 12};
    return type >= 0 && type <= 10 ? pages[type] : -1;
}

// ---------------------------------------------------------------------------
// Node queries and selection

namespace {
// Counts the node and its ancestors, starting from -1: a top-level node gives 0, a region node 2,
// a null node -1.
int level_of(const QTreeWidgetItem* node) {
    int level = -1;
    for (const QTreeWidgetItem* n = node; n; n = n->parent()) ++level;
    return level;
}
}  // namespace

// While a project is read the node made last stands for the selected one.
QTreeWidgetItem* TForm2::answering_node() const {
    // read_node is non-null only while the services report the reading state 85 and a node has
    // been made; otherwise the tree's current item answers.
    QTreeWidgetItem* read = read_node();
    return read ? read : ui->tv1->currentItem();
}

int TForm2::selected_level() const { return level_of(answering_node()); }

QString TForm2::selected_text() const {
    const QTreeWidgetItem* n = answering_node();
    return n ? n->text(0) : QString();
}

void TForm2::set_selected_text(const QString& text) {
    if (QTreeWidgetItem* n = answering_node()) n->setText(0, text);
}

void TForm2::select_first_node() {
    if (ui->tv1->topLevelItemCount() > 0) ui->tv1->setCurrentItem(ui->tv1->topLevelItem(0));
}

void TForm2::select_first_nodes() {
    // Cleared first, so the selection queries answer for the tree's current item again.
    read_node_ = nullptr;
    if (ui->tv1->topLevelItemCount() == 0) return;
    QTreeWidgetItem* root = ui->tv1->topLevelItem(0);
    if (ui->tv1->currentItem() == root)
        tv1Change();  // selecting it again would not run the handler
    else
        ui->tv1->setCurrentItem(root);
    // The root is selected first so that its handler makes the screen current before the first
    // program node is selected.
    if (root->childCount() > 0) ui->tv1->setCurrentItem(root->child(0));
}

namespace {
QTreeWidgetItem* current_screen_node(QTreeWidget* tv) {
    // Without a model, or with a current index outside the top-level nodes, the first screen node
    // is used.
    const int i = media_edt ? media_edt->current_screen_index : 0;
    return tv->topLevelItem(i >= 0 && i < tv->topLevelItemCount() ? i : 0);
}
}  // namespace

int TForm2::program_node_count() {
    QTreeWidgetItem* screen = current_screen_node(ui->tv1);
    return screen ? screen->childCount() : 0;
}

int TForm2::selected_program_position() {
    QTreeWidgetItem* node = ui->tv1->currentItem();
    // A region node steps up to its program; a level of 1 or more implies a current node.
    if (selected_level() == 2) node = node->parent();
    // The program node's position under its screen for level 1 or 2; 0 for a screen node or no
    // selection.
    return selected_level() >= 1 ? node->parent()->indexOfChild(node) : 0;
}

void TForm2::select_program_node(int k) {
    QTreeWidgetItem* screen = current_screen_node(ui->tv1);
    QTreeWidgetItem* node = screen ? screen->child(k) : nullptr;
    if (!node) return;
    if (ui->tv1->currentItem() == node)
        tv1Change();  // selecting it again would not run the handler
    else
        ui->tv1->setCurrentItem(node);
}

void TForm2::refresh_selected_node() {
    // Runs the handler again for the current node, so its model items and pages are filled again.
    if (ui->tv1->currentItem()) tv1Change();
}

void TForm2::select_first_program_node() {
    if (ui->tv1->topLevelItemCount() == 0) return;
    // child(0) is null when the first screen has no programs, and then nothing is selected.
    if (QTreeWidgetItem* first = ui->tv1->topLevelItem(0)->child(0)) ui->tv1->setCurrentItem(first);
}

void TForm2::select_region_node(int k) {
    QTreeWidgetItem* node = ui->tv1->currentItem();
    // A negative k selects nothing, and so does a k beyond the program node's children.
    if (!node || k < 0) return;
    QTreeWidgetItem* program = nullptr;
    switch (selected_level()) {
    case 0: {
        const screen_struct* s = current_screen();
        // On a screen node, the program node is the child at the model's current program index,
        // checked against the node's child count.
        const int i = s && s->play_list ? s->play_list->current_program_index : -1;
        program = i >= 0 && i < node->childCount() ? node->child(i) : nullptr;
        break;
    }
    case 1:
        program = node;
        break;
    case 2:
        program = node->parent();
        break;
    default:
        break;
    }
    if (program && k < program->childCount()) ui->tv1->setCurrentItem(program->child(k));
}

void TForm2::select_parent_program_node() {
    QTreeWidgetItem* node = ui->tv1->currentItem();
    if (node && selected_level() == 2) ui->tv1->setCurrentItem(node->parent());
}

// ---------------------------------------------------------------------------
// Nodes made by the main window's commands

// With the screen node selected the model still adds the program after its
// current one, not at the end: the node goes where the program went.
QTreeWidgetItem* TForm2::insert_program_node(QTreeWidgetItem* screen, const QString& text, int position) {
    auto* node = new QTreeWidgetItem(QStringList(text));
    node->setIcon(0, slphmglst1.value(4));
    // clamp keeps a position past the last child at the end: with 3 programs, position 7 inserts
    // at 3 and -1 at 0.
    screen->insertChild(std::clamp(position, 0, screen->childCount()), node);
    return node;
}

QTreeWidgetItem* TForm2::new_region_node(const QString& text, int type) const {
    auto* node = new QTreeWidgetItem(QStringList(text));
    if (const int image = image_of_region_type(type); image >= 0) node->setIcon(0, slphmglst1.value(image));
    return node;
}

void TForm2::add_program_node(const QString& text, int position) {
    QTreeWidgetItem* screen = ui->tv1->currentItem();
    if (!screen) return;
    while (screen->parent()) screen = screen->parent();
    ui->tv1->setCurrentItem(insert_program_node(screen, text, position));
}

void TForm2::add_region_node(const QString& text, int type) {
    QTreeWidgetItem* selected = ui->tv1->currentItem();
    const int level = selected_level();
    if (!selected || level < 1) return;
    QTreeWidgetItem* node = new_region_node(text, type);
    // Under a selected program the region goes last; under a selected region it goes right after
    // that region among its siblings.
    if (level == 1) {
        selected->addChild(node);
    } else {
        QTreeWidgetItem* program = selected->parent();
        program->insertChild(program->indexOfChild(selected) + 1, node);
    }
    ui->tv1->setCurrentItem(node);
}

void TForm2::reset_nodes() {
    // read_node_ may point into the tree about to be cleared, so it is reset first.
    read_node_ = nullptr;
    ui->tv1->clear();
    auto* root = new QTreeWidgetItem(QStringList(QStringLiteral(u"显示屏1")));
    root->setIcon(0, slphmglst1.value(0));
    ui->tv1->addTopLevelItem(root);
}

void TForm2::remove_selected_node() {
    // read_node_ may be the node about to be deleted, so it is cleared first.
    read_node_ = nullptr;
    QTreeWidgetItem* node = ui->tv1->currentItem();
    QTreeWidgetItem* parent = node ? node->parent() : nullptr;
    if (!parent) return;
    const int i = parent->indexOfChild(node);
    // Next sibling first, then previous, then the parent. Removing the middle one of three regions
    // selects the old third, which then sits at index 1.
    QTreeWidgetItem* next = i + 1 < parent->childCount() ? parent->child(i + 1) : nullptr;
    QTreeWidgetItem* target = next ? next : i > 0 ? parent->child(i - 1) : parent;
    {
        // While the node goes the positions of its siblings are still the old
        // ones: no selection handler may run on them.
        const QSignalBlocker quiet(ui->tv1);
        delete node;
        ui->tv1->setCurrentItem(target);
    }
    // Run by hand once signals flow again, on the tree as it now is, so the target's model items
    // become current.
    tv1Change();
}

// ---------------------------------------------------------------------------
// Nodes of a project being read

QTreeWidgetItem* TForm2::read_node() const { return services().project_loading == 85 ? read_node_ : nullptr; }

void TForm2::add_read_program_node(const QString& text) {
    QTreeWidgetItem* screen = current_screen_node(ui->tv1);
    const screen_struct* s = current_screen();
    if (!screen || !s || !s->play_list) return;
    // The model has already placed the program at its current_program_index, so the node goes to
    // the same position; read_node_ then answers for the selection.
    read_node_ = insert_program_node(screen, text, s->play_list->current_program_index);
    read_node_->setExpanded(true);
}

void TForm2::add_read_region_node(const QString& text, int type) {
    QTreeWidgetItem* program = read_node();
    // After a region node, the reader's next region still belongs to that node's program.
    if (program && level_of(program) == 2) program = program->parent();
    const screen_struct* s = current_screen();
    if (!program || level_of(program) != 1 || !s || !s->play_list || !s->play_list->current_program) return;
    QTreeWidgetItem* node = new_region_node(text, type);
    // Placed at the model's current region index, clamped to the program's children; the new node
    // then becomes read_node_ in turn.
    program->insertChild(std::clamp(s->play_list->current_program->current_region_index, 0, program->childCount()),
                         node);
    read_node_ = node;
}

// ---------------------------------------------------------------------------
// Pop-up menu and captions

void TForm2::FormCreate(QMenu* edit_menu) {
    // Both the menu and the copy list are emptied even when edit_menu is null; edit_menu_ is kept
    // for load_captions.
    pm1->clear();
    copied_.clear();
    edit_menu_ = edit_menu;
    if (!edit_menu) return;
    const QList<QAction*> items = edit_menu->actions();
    const int k = after_second_separator(items);
    // Without two separators in the edit menu, the pop-up stays empty.
    if (k < 0) return;
    auto copy = [this](QAction* source) {
        if (source->isSeparator()) {
            pm1->addSeparator();
            return;
        }
        QAction* a = pm1->addAction(source->text());
        a->setProperty("source", QVariant::fromValue(source));
        // Triggering the copy triggers the edit menu's command, so both run the same handler.
        connect(a, &QAction::triggered, source, &QAction::trigger);
        copied_.append(a);
    };
    // The item right after the second separator comes first, then a separator, then the items
    // before the second separator. With A, sep, B, sep, C the pop-up reads C, sep, A, sep, B.
    if (k < items.size()) {
        copy(items[k]);
        pm1->addSeparator();
    }
    for (int i = 0; i <= k - 2; ++i) copy(items[i]);
}

void TForm2::load_captions() {
    if (edit_menu_) {
        const QList<QAction*> items = edit_menu_->actions();
        const QList<QAction*> own = pm1->actions();
        const int k = after_second_separator(items);
        // Follows FormCreate's layout: pop-up position 0 holds edit item k, and position i + 2
        // holds edit item i. Captions are copied across that mapping, skipping separators.
        if (k >= 0 && k < items.size() && !own.isEmpty()) own[0]->setText(items[k]->text());
        for (int i = 0; i <= k - 2 && i + 2 < own.size(); ++i)
            if (!items[i]->isSeparator()) own[i + 2]->setText(items[i]->text());
    }
    // Runs the selection handler again, so the attribute panel is filled anew for the selected
    // node.
    tv1Change();
}
