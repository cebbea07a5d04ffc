/*
 * Sizes and places a top-level window within its screen's available area. fitted_client_rect
 * bounds a design size by that area less the window frame and centres it there.
 * keep_restored_on_screen applies that rectangle once, then installs a restore_fitter as an event
 * filter on the window. The filter notices a change out of maximised or full screen into the
 * normal state. It then waits, through queued checks after each move or resize, until the geometry
 * differs from the maximised one, and refits only if the frame has left the area.
 */
#include "window_fit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindowStateChangeEvent>
#include <algorithm>

namespace {

// The margins are the gaps between the outer frame and the client geometry: a frame from (0,0) to
// (809,629) around a client from (8,30) to (801,621) gives left 8, top 30, right 8, bottom 8. They
// are all zero while the window system has not decorated the window yet.
QMargins frame_of(const QWidget* w) {
    const QRect f = w->frameGeometry(), g = w->geometry();
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

// The check runs only while none of these states is set, i.e. in the normal state.
constexpr Qt::WindowStates kNotNormal = Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;

// A restore reaches the window in two steps: its state at once, its place
// when the window system has moved it, which may come later. The check waits
// for the place.
class restore_fitter : public QObject {
public:
    // The fitter is a child of the window, so Qt deletes it with the window.
    restore_fitter(QWidget* window, QSize design) : QObject(window), window_(window), design_(design) {}

    void fit() const {
        if (const QScreen* s = window_->screen())
            window_->setGeometry(fitted_client_rect(design_, s->availableGeometry(), frame_of(window_)));
    }

    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::WindowStateChange:
            // Only a change away from maximised or full screen into a normal state starts a
            // restore, so un-minimising to a normal window does not.
            restoring_ =
                (static_cast<QWindowStateChangeEvent*>(e)->oldState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
                !(window_->windowState() & kNotNormal);
            // The geometry at the state change is still the maximised place; check compares
            // against it to tell when the move has landed.
            left_ = window_->geometry();
            if (restoring_) check_soon();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (restoring_) check_soon();
            break;
        default:
            break;
        }
        // Returning false lets every event reach the window as usual.
        return false;
    }

private:
    // Queued so the check runs after the current event is handled and the geometry is updated.
    // Several moves queue several checks; the first to see a new place clears restoring_ and the
    // rest return at once.
    void check_soon() { QMetaObject::invokeMethod(this, &restore_fitter::check, Qt::QueuedConnection); }

    void check() {
        const QScreen* s = window_->screen();
        if (!restoring_ || !s || (window_->windowState() & kNotNormal)) return;
        if (window_->geometry() == left_) return;  // not placed yet
        restoring_ = false;
        // A restored window that lies wholly inside the area is left where the window manager put
        // it.
        if (!s->availableGeometry().contains(window_->frameGeometry())) fit();
    }

    QWidget* window_;
    QSize design_;
    bool restoring_ = false;
    QRect left_;  // the maximised place
};

}  // namespace

QRect fitted_client_rect(QSize design, const QRect& available, const QMargins& frame) {
    // Example: area 1920x1040 at (0,0), frame 8,30,8,8 and design 1280x800 give a room of
    // 1904x1002. The client stays 1280x800, the outer rectangle is 1296x838 with its top-left at
    // (312,101), and the client is 1280x800 at (320,131).
    const QSize room = available.size().shrunkBy(frame);
    // A frame larger than the area leaves room negative; the 1x1 floor keeps the client non-empty.
    const QSize client = design.boundedTo(room).expandedTo(QSize(1, 1));
    QRect outer(QPoint(), client.grownBy(frame));
    outer.moveCenter(available.center());
    // When the outer rectangle is larger than the area, centring pushes its top-left out; clamping
    // it to the area's top-left keeps the title bar reachable.
    outer.moveTopLeft(QPoint(std::max(outer.left(), available.left()), std::max(outer.top(), available.top())));
    return outer.marginsRemoved(frame);
}

void keep_restored_on_screen(QWidget* window, QSize design) {
    auto* fitter = new restore_fitter(window, design);
    window->installEventFilter(fitter);
    // Fits at once with whatever frame is known now, which may be all zero before the window is
    // shown.
    fitter->fit();
}
