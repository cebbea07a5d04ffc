#include "widgets/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace {

bool takes_wheel_by_focus(const QObject* o) {
    return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o);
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
        case QEvent::Wheel:
            // Ignored, the wheel goes on to the box's parents.
            if (takes_wheel_by_focus(watched) && !focused(static_cast<QWidget*>(watched))) {
                e->ignore();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }
};

}  // namespace

void guard_wheel(QApplication& app) { app.installEventFilter(new wheel_guard(&app)); }
