/*
 * A region panel with a picture filling it and eight grips that resize it. The grips are made
 * lazily and live on the panel's parent, placed around the panel's geometry by ShowGrips. A press
 * on a grip goes to GripMouseDown, which records the start and grabs the mouse; a press on the
 * panel in design mode goes to begin_move. Each later move runs pointer_moved, which computes new
 * bounds from the offset since the press, and the release runs pointer_released. The state of a
 * drag is drag_grip_ (a grip index, or -1) and moving_.
 */
#include "ScrollBoxEx.h"

#include <QMouseEvent>

#include "panel_geometry.h"
#include "picture_box.h"
#include "widgets/deferred_work.h"

// A grip: a plain white panel on the control's parent that starts a drag.
class region_grip : public QWidget {
public:
    // Made without a parent; ShowGrips puts it on the panel's parent. Index must lie in 0 to 7, as
    // it indexes the cursor table.
    region_grip(TScrollBoxEx* owner, int index) : QWidget(nullptr), owner_(owner), index_(index) {
        static const Qt::CursorShape shapes[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor,
                                                  Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                  Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        setObjectName(QStringLiteral("grip%1").arg(index));
        setCursor(shapes[index]);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
        hide();
    }

protected:
    // The press goes to the owner with screen coordinates, as the panel and its grips lie in
    // different widgets.
    void mousePressEvent(QMouseEvent* e) override { owner_->GripMouseDown(index_, e->globalPosition().toPoint()); }

private:
    TScrollBoxEx* owner_;
    int index_;
};

TScrollBoxEx::TScrollBoxEx(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("TScrollBoxEx"));
    picture_ = new picture_box(this);
    picture_->setEnabled(false);
    picture_->setGeometry(rect());
    picture_->reset_bitmap(Qt::black);
    // grip() and ShowGrips(true) call run() before they use grips_; hiding only skips grips not
    // yet made.
    make_grips_ = new deferred_work(this, [this] {
        for (int i = 0; i < 8; ++i) grips_[i] = new region_grip(this, i);
    });
}

// grips_ holds QPointers, so a grip already deleted by the parent reads as null, and deleting null
// does nothing.
TScrollBoxEx::~TScrollBoxEx() {
    // The grips live on the parent; they go with the control unless the
    // parent, deleting its children, took them first (a raised control comes
    // after its grips there).
    for (region_grip* g : grips_) delete g;
}

QImage& TScrollBoxEx::picture_bitmap() { return picture_->bitmap; }

QWidget* TScrollBoxEx::grip(int index) {
    // An index out of range returns null without making the grips.
    if (index < 0 || index > 7) return nullptr;
    make_grips_->run();
    return grips_[index];
}

void TScrollBoxEx::SetDesignMode(bool on) {
    // Returning on no change keeps saved_cursor_ from being overwritten by the move cursor.
    if (on == design_mode_) return;
    design_mode_ = on;
    if (on) {
        saved_cursor_ = cursor();
        setCursor(Qt::SizeAllCursor);
    } else {
        setCursor(saved_cursor_);
    }
    ShowGrips(on);
    // Fired only when switching on, after the grips show.
    if (on) emit design_mode_entered(this);
}

void TScrollBoxEx::SetGripSize(int size) {
    if (size == grip_size_) return;
    grip_size_ = size;
    ShowGrips(design_mode_);
}

void TScrollBoxEx::ShowGrips(bool on) {
    if (!on) {
        for (region_grip* g : grips_)
            if (g) g->hide();
        return;
    }
    make_grips_->run();
    const std::array<QRect, 8> rects = grip_rects(geometry(), grip_size_);
    for (int i = 0; i < 8; ++i) {
        region_grip* g = grips_[i];
        // Reparented on the first show, and again if the panel has moved to another parent since.
        if (g->parentWidget() != parentWidget()) g->setParent(parentWidget());
        g->setGeometry(rects[i]);
        g->show();
        // Raised so a grip sits above the panel and its siblings.
        g->raise();
    }
}

void TScrollBoxEx::SetBounds(int left, int top, int width, int height) {
    const QSize before = size();
    setGeometry(bounded_panel_rect(left, top, width, height));
    picture_->setGeometry(rect());
    // A pure move, same size, does not fire resized.
    if (size() != before) emit resized(this);
    ShowGrips(design_mode_);
}

void TScrollBoxEx::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Keeps the picture filling the panel also when it is resized other than through SetBounds.
    picture_->setGeometry(rect());
}

// ---------------------------------------------------------------------------
// Drags

void TScrollBoxEx::GripMouseDown(int grip, QPoint global) {
    // A bad index starts no drag and grabs nothing.
    if (grip < 0 || grip > 7) return;
    drag_grip_ = grip;
    press_point_ = last_pointer_ = global;
    start_bounds_ = geometry();
    // The grips hide during the drag; the control keeps the mouse.
    grabMouse();
}

// Reached from a press on the panel itself, which Qt already sends the rest of that press's events
// to, so no grab is needed.
void TScrollBoxEx::begin_move(QPoint global) {
    moving_ = true;
    press_point_ = last_pointer_ = global;
    start_bounds_ = geometry();
    ShowGrips(false);
}

void TScrollBoxEx::pointer_moved(QPoint global) {
    last_pointer_ = global;
    // Offset from the press, not from the last move, applied to start_bounds_: a press at (100,
    // 100) and a pointer at (130, 90) give (30, -10), and rounding never piles up.
    const QPoint delta = global - press_point_;
    // Without a parent the panel's own size is the room.
    const QSize room = parentWidget() ? parentWidget()->size() : size();
    if (drag_grip_ >= 0) {
        const QRect next = grip_drag_bounds(drag_grip_, start_bounds_, geometry(), delta, room);
        if (next != geometry()) SetBounds(next);
        // SetBounds shows the grips in design mode; they are hidden again until the release.
        ShowGrips(false);
    } else if (moving_) {
        // Moving keeps the size; only the top-left of the confined rectangle is used.
        move(confine_to_area(start_bounds_.translated(delta), QRect(QPoint(0, 0), room)).topLeft());
    }
}

void TScrollBoxEx::pointer_released() {
    // Only a grip drag grabbed the mouse, so only it releases it.
    if (drag_grip_ >= 0) releaseMouse();
    drag_grip_ = -1;
    moving_ = false;
    ShowGrips(true);
    emit mouse_up(this);
}

void TScrollBoxEx::mousePressEvent(QMouseEvent* e) {
    // Emitted for every button before any move starts, and also outside design mode.
    emit mouse_down(this, e->button(), e->modifiers());
    if (design_mode_ && !dragging()) begin_move(e->globalPosition().toPoint());
}

void TScrollBoxEx::mouseMoveEvent(QMouseEvent* e) {
    if (dragging()) pointer_moved(e->globalPosition().toPoint());
}

void TScrollBoxEx::mouseReleaseEvent(QMouseEvent* e) {
    // During a grip drag the release reaches the panel through the grab, not through the grip.
    if (dragging()) {
        pointer_released();
    } else {
        emit mouse_up(this);
    }
}

// Emitted for any button; no drag is started or ended here.
void TScrollBoxEx::mouseDoubleClickEvent(QMouseEvent*) { emit double_clicked(this); }
