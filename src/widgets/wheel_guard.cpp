#include "widgets/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QWheelEvent>

namespace {

bool takes_wheel_by_focus(const QObject* o) {
    return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o);
}

// The box a widget is, or is the text part of (a list's popup is a window
// of its own and no part).
QWidget* box_of(QObject* o) {
    if (takes_wheel_by_focus(o)) return static_cast<QWidget*>(o);
    if (!o->isWidgetType() || static_cast<QWidget*>(o)->isWindow()) return nullptr;
    QObject* parent = o->parent();
    return parent && takes_wheel_by_focus(parent) ? static_cast<QWidget*>(parent) : nullptr;
}

// The wheel that reached `from` goes to `to` (from or one of its holders)
// and on to to's holders until one takes it, as the window system passes on
// a wheel that a widget ignores.
void pass_wheel_on(QWidget* from, const QWheelEvent& wheel, QWidget* to) {
    for (QWidget* w = to; w; w = w->parentWidget()) {
        if (send_wheel(w, wheel, from->mapTo(w, wheel.position()))) return;
        if (w->isWindow() || w->testAttribute(Qt::WA_NoMousePropagation)) return;
    }
}

bool focused(const QWidget* w) {
    const QWidget* f = QApplication::focusWidget();
    return f && (f == w || w->isAncestorOf(f));
}

class wheel_guard : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Polish: {
            // The application gives a box that takes the wheel focus before
            // any filter sees the wheel: such a box would always be focused.
            if (!takes_wheel_by_focus(watched)) break;
            auto* w = static_cast<QWidget*>(watched);
            if (w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
            break;
        }
        case QEvent::Wheel: {
            QWidget* box = box_of(watched);
            if (!box || (box == watched && focused(box))) break;
            auto* from = static_cast<QWidget*>(watched);
            auto* wheel = static_cast<QWheelEvent*>(e);
            // A focused box takes a wheel over its text part; any other box
            // passes it on. Either way it has gone as far as it goes.
            if (focused(box))
                pass_wheel_on(from, *wheel, box);
            else if (box->parentWidget())
                pass_wheel_on(from, *wheel, box->parentWidget());
            e->accept();
            return true;
        }
        default:
            break;
        }
        return false;
    }
};

}  // namespace

void guard_wheel(QApplication& app) { app.installEventFilter(new wheel_guard(&app)); }

bool send_wheel(QWidget* to, const QWheelEvent& wheel, const QPointF& at) {
    QWheelEvent copy(at, wheel.globalPosition(), wheel.pixelDelta(), wheel.angleDelta(), wheel.buttons(),
                     wheel.modifiers(), wheel.phase(), wheel.inverted(), wheel.source(), wheel.pointingDevice());
    copy.setTimestamp(wheel.timestamp());
    return QCoreApplication::sendEvent(to, &copy) && copy.isAccepted();
}
