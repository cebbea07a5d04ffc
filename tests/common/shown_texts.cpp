/*
 * Two views of what the user reads in the widgets on screen. shown_texts maps every window title,
 * button, label, menu, combo item, tab, tree column, table cell and action text in the application
 * to a key made from object names. cut_texts walks one window's visible descendants and hands each
 * to a check_* function chosen by its type. Each check measures the text with the widget's font
 * metrics ("need") and asks the style for the rectangle the text is drawn in ("room").
 * cut_list::check clips that room by the ancestors up to the window and records a line for every
 * text that does not fit.
 */
#include "shown_texts.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtMath>

namespace testsupport {

// Keys are the object names of the object and each ancestor, root first, each followed by '/',
// then `what`: a button "ok" in window "main" gives "main/ok/text". Unnamed objects leave an empty
// segment, so different objects can share a key and the later one wins.
QMap<QString, QString> shown_texts() {
    QMap<QString, QString> texts;
    auto put = [&](const QObject* o, const QString& what, const QString& text) {
        QString path;
        for (const QObject* p = o; p; p = p->parent()) path.prepend(p->objectName() + '/');
        texts[path + what] = text;
    };
    // Every widget of the application, shown or hidden; nothing here filters by visibility.
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->isWindow()) put(w, "title", w->windowTitle());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) put(w, "text", b->text());
        if (auto* l = qobject_cast<QLabel*>(w)) put(w, "text", l->text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) put(w, "title", g->title());
        if (auto* m = qobject_cast<QMenu*>(w)) put(w, "title", m->title());
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) put(w, QString("item %1").arg(i), c->itemText(i));
        if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i) put(w, QString("tab %1").arg(i), t->tabText(i));
        if (auto* t = qobject_cast<QTreeWidget*>(w))
            for (int i = 0; i < t->columnCount(); ++i) put(w, QString("column %1").arg(i), t->headerItem()->text(i));
        if (auto* t = qobject_cast<QTableWidget*>(w))
            for (int r = 0; r < t->rowCount(); ++r)
                for (int c = 0; c < t->columnCount(); ++c)
                    if (const QTableWidgetItem* item = t->item(r, c))
                        put(w, QString("cell %1 %2").arg(r).arg(c), item->text());
        // Actions take their own parent chain as the key, not this widget's, so an action added to
        // several widgets is stored under one key.
        for (const QAction* a : w->actions()) put(a, "text", a->text());
    }
    return texts;
}

namespace {

// Unnamed widgets use their class name; the walk stops at `window`, so the path starts there and
// has no trailing '/': window "dlg" > unnamed QFrame > "ok" gives "dlg/QFrame/ok".
QString control_path(const QWidget* w, const QWidget* window) {
    QString path;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        path.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
        if (p == window) break;
        path.prepend('/');
    }
    return path;
}

// The part of `room` (in w's coordinates) that w's parents up to the window
// leave on screen; what lies in a scroll area is reached by scrolling.
QRect visible_part(const QWidget* w, const QRect& room, const QWidget* window) {
    // The room is moved into window coordinates, then cut by each widget's rectangle from w itself
    // upward.
    QRect r(w->mapTo(window, room.topLeft()), room.size());
    for (const QWidget* a = w; a; a = a->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(a->parentWidget());
        // Inside a scroll area's viewport, clipping stops: content past the viewport can be
        // scrolled into view, and no ancestor above is applied either.
        if (area && area->viewport() == a) break;
        r &= QRect(a->mapTo(window, QPoint(0, 0)), a->size());
        if (a == window) break;
    }
    return r;
}

// Collects, for one window, a line per text that does not fit.
class cut_list {
public:
    cut_list(const QWidget* window) : window_(window) {}
    QStringList lines;

    // `need` against the part of `room` the parents leave.
    void check(const QWidget* w, const QString& what, const QString& text, QSize need, const QRect& room) {
        const QRect there = visible_part(w, room, window_);
        // A zero in `need` always fits, so callers pass a width or height of 0 to check only the
        // other one.
        if (need.width() <= there.width() && need.height() <= there.height()) return;
        // Gives, for example, dlg/ok text "Save": needs 60x16, has 50x16.
        lines << QStringLiteral("%1 %2 \"%3\": needs %4x%5, has %6x%7")
                     .arg(control_path(w, window_), what, text)
                     .arg(need.width())
                     .arg(need.height())
                     .arg(there.width())
                     .arg(there.height());
    }

private:
    const QWidget* window_;
};

// With TextShowMnemonic the '&' before a mnemonic letter takes no width: "&Save" measures as
// "Save".
QSize text_size(const QFontMetrics& fm, const QString& text, int flags = Qt::TextShowMnemonic) {
    return fm.size(flags, text);
}

void check_label(cut_list& cuts, const QLabel* l) {
    if (l->text().isEmpty()) return;
    // The label's contents rectangle less its margin on each side.
    QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    int indent = l->indent();
    // A negative indent on a framed label is taken as half the width of 'x' less the margin; on an
    // unframed one it stays negative and no indent is applied.
    if (indent < 0 && l->frameWidth() > 0)
        indent = l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - l->margin();
    if (indent > 0) {
        // visualAlignment swaps left and right for right-to-left layouts, so the indent is taken
        // from the side the text sits on.
        const Qt::Alignment a = QStyle::visualAlignment(l->layoutDirection(), l->alignment());
        if (a & Qt::AlignLeft) room.setLeft(room.left() + indent);
        if (a & Qt::AlignRight) room.setRight(room.right() - indent);
        if (a & Qt::AlignTop) room.setTop(room.top() + indent);
        if (a & Qt::AlignBottom) room.setBottom(room.bottom() - indent);
    }
    QSize need;
    const bool rich =
        l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setDocumentMargin(0);
        doc.setHtml(l->text());
        // A wrapped document is laid out at the room's width; its width is then not checked (0),
        // only its height.
        if (l->wordWrap()) doc.setTextWidth(room.width());
        need = QSize(l->wordWrap() ? 0 : qCeil(doc.idealWidth()), qCeil(doc.size().height()));
    } else {
        // '&' marks a mnemonic only when the label has a buddy; otherwise it is measured as a
        // character.
        int flags = l->buddy() ? Qt::TextShowMnemonic : 0;
        if (l->wordWrap()) {
            // A very tall rectangle leaves the height free, so the wrapped height is measured; the
            // width is zeroed and only the height is compared.
            need = l->fontMetrics()
                       .boundingRect(QRect(0, 0, room.width(), 1 << 20), flags | Qt::TextWordWrap, l->text())
                       .size();
            need.setWidth(0);
        } else {
            need = text_size(l->fontMetrics(), l->text(), flags | Qt::TextExpandTabs);
        }
    }
    cuts.check(l, QStringLiteral("text"), l->text(), need, room);
}

// Text and icon side by side, as buttons show them.
QSize with_icon(QSize text, const QAbstractButton* b) {
    if (b->icon().isNull()) return text;
    // Icon and text with a 4-pixel gap between them; the height is the taller of the two.
    return QSize(text.width() + b->iconSize().width() + 4, qMax(text.height(), b->iconSize().height()));
}

void check_button(cut_list& cuts, const QAbstractButton* b) {
    if (b->text().isEmpty()) return;
    const QSize text = with_icon(text_size(b->fontMetrics(), b->text()), b);
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    QRect room;
    // The style's contents rectangle for check boxes and radio buttons leaves out the indicator.
    if (qobject_cast<const QCheckBox*>(b)) {
        room = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
    } else if (qobject_cast<const QRadioButton*>(b)) {
        room = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
    } else if (const auto* p = qobject_cast<const QPushButton*>(b)) {
        if (p->isFlat()) opt.features |= QStyleOptionButton::Flat;
        // The features are set as the button has them, since a style may give default or flat
        // buttons a different contents rectangle.
        if (p->autoDefault() || p->isDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
        if (p->menu()) opt.features |= QStyleOptionButton::HasMenu;
        room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        // A button with a menu draws an arrow inside its contents; its width is taken off the
        // right.
        if (p->menu()) room.setRight(room.right() - b->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, b));
    } else {
        // Tool buttons: their own size hint holds text, icon and arrow (a
        // tool bar sets their height).
        cuts.check(b, QStringLiteral("text"), b->text(), QSize(b->sizeHint().width(), 0), b->rect());
        return;
    }
    cuts.check(b, QStringLiteral("text"), b->text(), text, room);
}

void check_group_box(cut_list& cuts, const QGroupBox* g) {
    if (g->title().isEmpty()) return;
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (g->isFlat()) opt.features |= QStyleOptionFrame::Flat;
    // The style gives the title its whole width: what passes the box's edge
    // is cut.
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    const QSize need = text_size(g->fontMetrics(), g->title());
    // The label rectangle is cut at the box's edge, so a title longer than the box shows as too
    // narrow.
    cuts.check(g, QStringLiteral("title"), g->title(), need, label.intersected(g->rect()));
}

// Item text without mnemonics, plus icon and a 4-pixel gap when the item has an icon.
QSize item_size(const QComboBox* c, int i) {
    QSize s = text_size(c->fontMetrics(), c->itemText(i), 0);
    if (!c->itemIcon(i).isNull()) s.rwidth() += c->iconSize().width() + 4;
    return s;
}

// The machine's font families, which a font list offers after its own: an
// opened list shows them whole, a closed one only the chosen one.
bool system_font(const QString& name) {
    // Read once for the whole run and reused.
    static const QStringList families = QFontDatabase::families();
    return families.contains(name);
}

// Every item is checked against the edit field, since any one can become current; items named
// after an installed font family are checked only while current.
void check_combo(cut_list& cuts, const QComboBox* c) {
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.subControls = QStyle::SC_All;
    QRect room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    // A closed list draws its text 1 pixel in from each side; an editable
    // one's line edit keeps 2.
    const int inset = c->isEditable() ? 2 : 1;
    // Example: a 100-pixel edit field leaves 98 pixels when closed, 96 when editable.
    room.adjust(inset, 0, -inset, 0);
    for (int i = 0; i < c->count(); ++i) {
        const bool current = i == c->currentIndex();
        if (c->itemText(i).isEmpty() || (!current && system_font(c->itemText(i)))) continue;
        cuts.check(c, current ? QStringLiteral("item %1 (current)").arg(i) : QStringLiteral("item %1").arg(i),
                   c->itemText(i), item_size(c, i), room);
    }
    // Typed text that matches no item (current index -1) is checked as well.
    if (c->isEditable() && c->currentIndex() < 0 && !c->currentText().isEmpty())
        cuts.check(c, QStringLiteral("text"), c->currentText(), text_size(c->fontMetrics(), c->currentText(), 0), room);
}

// The room a line edit leaves its text: the style's contents, its text
// margins and the 2 pixels it keeps on each side.
QRect line_edit_room(const QLineEdit* e) {
    // Same frame width the line edit draws with, so the style returns the same contents rectangle.
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.features = QStyleOptionFrame::None;
    QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    return r.adjusted(m.left() + 2, m.top(), -m.right() - 2, -m.bottom());
}

void check_line_edit(cut_list& cuts, const QLineEdit* e) {
    if (e->displayText().isEmpty()) return;
    cuts.check(e, QStringLiteral("text"), e->displayText(), text_size(e->fontMetrics(), e->displayText(), 0),
               line_edit_room(e));
}

void check_spin_box(cut_list& cuts, const QAbstractSpinBox* s) {
    // The value shows in the spin box's own line edit; without one there is nothing to measure.
    const QLineEdit* e = s->findChild<QLineEdit*>();
    if (!e) return;
    QStringList values{s->text()};
    if (const auto* i = qobject_cast<const QSpinBox*>(s)) {
        for (int v : {i->minimum(), i->maximum()})
            values << i->prefix() + i->locale().toString(v).remove(i->locale().groupSeparator()) + i->suffix();
    } else if (const auto* d = qobject_cast<const QDoubleSpinBox*>(s)) {
        for (double v : {d->minimum(), d->maximum()})
            values << d->prefix() + d->locale().toString(v, 'f', d->decimals()).remove(d->locale().groupSeparator()) +
                          d->suffix();
    }
    const QStringList what{QStringLiteral("value"), QStringLiteral("minimum"), QStringLiteral("maximum")};
    const QRect room = line_edit_room(e);
    // A spin box with arrows in a box of their own leaves its line edit no width.
    if (room.width() <= 0) return;  // arrows beside a box of their own
    // Other spin box kinds add no bounds, so only "value" is checked.
    for (int k = 0; k < values.size(); ++k)
        cuts.check(e, what[k], values[k], text_size(e->fontMetrics(), values[k], 0), room);
}

void check_tab_bar(cut_list& cuts, const QTabBar* bar) {
    // Added to each tab's text as its horizontal padding.
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty()) continue;
        QSize need = text_size(bar->fontMetrics(), bar->tabText(i));
        need.rwidth() += space;
        if (!bar->tabIcon(i).isNull()) need.rwidth() += bar->iconSize().width() + 4;
        cuts.check(bar, QStringLiteral("tab %1").arg(i), bar->tabText(i), need, bar->tabRect(i));
    }
}

// The part of `r` (in `shown_in`) the operator can see or scroll to: what
// passes the edge of a view that scrolls sideways is reached by scrolling.
QRect reachable(const QAbstractScrollArea* view, const QWidget* shown_in, const QRect& r) {
    return view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? r.intersected(shown_in->rect()) : r;
}

void check_header(cut_list& cuts, const QHeaderView* h) {
    // Without a scroll area as parent, the header itself (a scroll area) decides whether sideways
    // scrolling is possible.
    const auto* owner = qobject_cast<const QAbstractScrollArea*>(h->parentWidget());
    const QAbstractItemModel* m = h->model();
    if (!m) return;
    for (int i = 0; i < h->count(); ++i) {
        if (h->isSectionHidden(i)) continue;
        const QString text = m->headerData(i, h->orientation()).toString();
        if (text.isEmpty()) continue;
        // Viewport coordinates: sections scrolled past the start are at negative positions.
        const int at = h->sectionViewportPosition(i);
        const QRect section = h->orientation() == Qt::Horizontal ? QRect(at, 0, h->sectionSize(i), h->height())
                                                                 : QRect(0, at, h->width(), h->sectionSize(i));
        const QSize hint =
            h->orientation() == Qt::Horizontal ? QSize(h->sectionSizeHint(i), 0) : QSize(0, h->sectionSizeHint(i));
        cuts.check(h->viewport(), QStringLiteral("section %1").arg(i), text, hint,
                   reachable(owner ? owner : h, h->viewport(), section));
    }
}

void check_table(cut_list& cuts, const QTableWidget* t) {
    // Cell text keeps the focus frame margin plus one pixel on each side.
    const int margin = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
    for (int r = 0; r < t->rowCount(); ++r)
        for (int c = 0; c < t->columnCount(); ++c) {
            const QTableWidgetItem* item = t->item(r, c);
            if (!item || item->text().isEmpty() || t->isRowHidden(r) || t->isColumnHidden(c)) continue;
            const QRect cell = t->visualItemRect(item);
            // Rows scrolled out of view are reached by scrolling.
            if (cell.top() < 0 || cell.bottom() > t->viewport()->height()) continue;
            QSize need = text_size(QFontMetrics(item->font()), item->text(), 0);
            need.rwidth() += margin;
            if (!item->icon().isNull()) need.rwidth() += t->iconSize().width() + 4;
            // Cell height is not checked.
            need.setHeight(0);
            cuts.check(t->viewport(), QStringLiteral("cell %1 %2").arg(r).arg(c), item->text(), need,
                       reachable(t, t->viewport(), cell));
        }
}

}  // namespace

// Empty when every checked text fits.
QStringList cut_texts(const QWidget* window) {
    cut_list cuts(window);
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // Widgets hidden within the window, such as pages of tabs not shown, are skipped.
        if (!w->isVisibleTo(window)) continue;
        // A spin box's or an editable combo's own line edit is checked with its box.
        if (qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) ||
            qobject_cast<const QComboBox*>(w->parentWidget()))
            continue;
        // Each widget is checked as the first of these kinds it is; a QTabBar or QHeaderView
        // reaches its check only through this chain.
        if (const auto* l = qobject_cast<const QLabel*>(w))
            check_label(cuts, l);
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            check_button(cuts, b);
        else if (const auto* c = qobject_cast<const QComboBox*>(w))
            check_combo(cuts, c);
        else if (const auto* e = qobject_cast<const QLineEdit*>(w))
            check_line_edit(cuts, e);
        else if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w))
            check_spin_box(cuts, s);
        else if (const auto* bar = qobject_cast<const QTabBar*>(w))
            check_tab_bar(cuts, bar);
        else if (const auto* h = qobject_cast<const QHeaderView*>(w))
            check_header(cuts, h);
        // Group boxes and tables sit outside the chain and are checked on their own; a table's
        // headers come up as separate children and go to check_header.
        if (const auto* g = qobject_cast<const QGroupBox*>(w)) check_group_box(cuts, g);
        if (const auto* t = qobject_cast<const QTableWidget*>(w)) check_table(cuts, t);
    }
    return cuts.lines;
}

}  // namespace testsupport
