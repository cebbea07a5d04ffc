/*
 * Paints the two owner-drawn combos. Two free functions draw one colour item or one border-style
 * item into a rectangle, and both the list delegates and each combo's paintEvent call them, so the
 * open list and the closed face look the same. A colour item keeps its QRgb in Qt::UserRole + 1:
 * set_colour_items writes it, and the delegate, the face and colours() read it back. The style
 * delegate asks its combo for kind() on every paint, so after set_kind both the list and the face
 * draw from the new table.
 */
#include "style_combos.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "model/Struct.h"
#include "platform/colour.h"
#include "widgets/deferred_work.h"

namespace {

// The height both delegates give every item, in pixels.
constexpr int kItemHeight = 16;

// A colour item: the window-frame colour behind a selected item, white
// otherwise, and a black-framed bar of the item's colour.
void draw_colour_item(QPainter& p, const QRect& r, QRgb colour, bool selected) {
    p.fillRect(r, selected ? QColor(Qt::black) : QColor(Qt::white));
    // The bar is inset 3 by 2 pixels and then framed 2 by 1 inside the item; for an item from
    // (0,0) to (99,15) the fill spans x 3..96 and y 2..13, and the frame runs from (2,1) to
    // (97,14).
    p.fillRect(r.adjusted(3, 2, -3, -2), QColor(colour));
    p.setPen(Qt::black);
    p.setBrush(QColor(colour));
    p.drawRect(QRect(QPoint(r.left() + 2, r.top() + 1), QPoint(r.right() - 2, r.bottom() - 1)));
}

// A style item: silver behind a selected item, white otherwise; the picture
// cut to its width, 64 pixels wide and centred vertically; the width as text.
void draw_style_item(QPainter& p, const QRect& r, borders::Kind kind, int index, const QString& text, bool selected) {
    p.fillRect(r, selected ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white));
    bool ok = false;
    // The item text is the border width: a non-number or anything below 1 becomes 1, and anything
    // above kRows becomes kRows, so copy() never asks for more rows than the picture has.
    int w = text.toInt(&ok);
    if (!ok || w < 1) w = 1;
    if (w > borders::kRows) w = borders::kRows;
    // The index wraps modulo the table's count; paint_face only calls this with a selection, so it
    // is never negative there.
    const QImage pic = borders::picture(kind, index % borders::count(kind)).copy(0, 0, borders::kColumns, w);
    // Centres the cut strip: in a 16-pixel item, a width of 3 starts 6 pixels below the top.
    const int top = r.top() + (r.height() - w) / 2;
    // The strip is scaled into a 64-pixel-wide target, whatever kColumns is.
    p.drawImage(QRect(r.left() + 3, top, 64, w), pic);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    p.setFont(f);
    p.setPen(Qt::black);
    // The width text starts 72 pixels in, to the right of the 3-pixel inset and the 64-pixel
    // picture.
    p.drawText(QRect(r.left() + 72, r.top() + 2, r.width() - 72, r.height() - 2), Qt::AlignLeft | Qt::AlignTop, text);
}

class colour_delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // Selection comes from the view option, so the highlighted list row is drawn with the
        // selected background.
        draw_colour_item(*p, o.rect, QRgb(i.data(Qt::UserRole + 1).toUInt()), o.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // Keeps the default width and fixes only the height.
        return {QStyledItemDelegate::sizeHint(o, i).width(), kItemHeight};
    }
};

class style_delegate : public QStyledItemDelegate {
public:
    // The combo is the delegate's QObject parent, so the combo deletes it and combo_ stays valid
    // for the delegate's whole life.
    explicit style_delegate(border_style_combo* combo) : QStyledItemDelegate(combo), combo_(combo) {}
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // The row doubles as the picture index, and the item text as the width.
        draw_style_item(*p, o.rect, combo_->kind(), i.row(), i.data().toString(), o.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {96, kItemHeight}; }

private:
    const border_style_combo* combo_;
};

// The closed face: the frame and arrow of the style, the item drawn inside.
template <typename Draw> void paint_face(QComboBox* combo, Draw draw) {
    QStylePainter p(combo);
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    // Drawn as a non-editable, framed combo, so the style paints the frame and the arrow but no
    // edit text.
    opt.editable = false;
    opt.frame = true;
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    // With no selection (index -1, as set_kind leaves it) only the empty frame shows.
    if (combo->currentIndex() >= 0) draw(p, field);
}

}  // namespace

// A delegate set at creation makes the combo's list there and then; most
// combos are in windows hidden at start.
colour_combo::colour_combo(QWidget* parent) : QComboBox(parent) {
    when_first_shown(this, [this] { setItemDelegate(new colour_delegate(this)); });
}

void colour_combo::set_colour_items(const QStringList& names, const screen_struct* screen) {
    // The index is kept across clear(), which resets it; signals stay blocked throughout, so the
    // refill never reaches the pages' change handlers.
    const int keep = currentIndex();
    const bool blocked = blockSignals(true);
    clear();
    for (int i = 0; i < names.size(); ++i) {
        addItem(names[i]);
        // Each item stores palette_colour(screen, i) as a uint QRgb.
        setItemData(i, uint(plat::toQRgb(palette_colour(screen, i))), Qt::UserRole + 1);
    }
    // A kept index past the new end gives no selection: keep 5 with 4 names gives -1, and -1 stays
    // -1.
    setCurrentIndex(keep < count() ? keep : -1);
    // The earlier blocked state is restored, not cleared, so a caller's own block survives.
    blockSignals(blocked);
}

std::vector<plat::WinColor> colour_combo::colours() const {
    std::vector<plat::WinColor> out;
    // Converts each stored QRgb back to a platform colour; an empty combo gives an empty vector.
    for (int i = 0; i < count(); ++i) out.push_back(plat::fromQRgb(QRgb(itemData(i, Qt::UserRole + 1).toUInt())));
    return out;
}

void colour_combo::paintEvent(QPaintEvent*) {
    paint_face(this, [this](QPainter& p, const QRect& r) {
        draw_colour_item(p, r, QRgb(itemData(currentIndex(), Qt::UserRole + 1).toUInt()), false);
    });
}

border_style_combo::border_style_combo(QWidget* parent) : QComboBox(parent) {
    when_first_shown(this, [this] { setItemDelegate(new style_delegate(this)); });
}

void border_style_combo::set_kind(borders::Kind kind) {
    // Stored before the refill, so every paint from here on uses the new table.
    kind_ = kind;
    const bool blocked = blockSignals(true);
    clear();
    for (int i = 0; i < borders::count(kind); ++i) addItem(borders::width_text(kind, i));
    setCurrentIndex(-1);
    blockSignals(blocked);
}

void border_style_combo::paintEvent(QPaintEvent*) {
    paint_face(this, [this](QPainter& p, const QRect& r) {
        draw_style_item(p, r, kind_, currentIndex(), currentText(), false);
    });
}
