#include "platform/keystate.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace plat {

namespace {
// X11 key symbols of the two Ctrl keys.
constexpr quint32 kLeftCtrl = 0xFFE3;
constexpr quint32 kRightCtrl = 0xFFE4;

class key_tracker : public QObject {
public:
    bool left = false;
    bool right = false;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Control) {
                const bool down = e->type() == QEvent::KeyPress;
                if (k->nativeVirtualKey() == kRightCtrl)
                    right = down;
                else if (k->nativeVirtualKey() == kLeftCtrl)
                    left = down;
            }
        }
        return QObject::eventFilter(watched, e);
    }
};

key_tracker* tracker() {
    static key_tracker* t = nullptr;
    if (!t && QCoreApplication::instance()) {
        t = new key_tracker;
        t->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(t);
    }
    return t;
}

std::function<bool()>& provider() {
    static std::function<bool()> p;
    return p;
}

bool default_left_ctrl() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    if (!(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)) return false;
    // Ctrl is held: it is the left one unless only the right one was seen.
    const key_tracker* t = tracker();
    return !t || t->left || !t->right;
}
}  // namespace

bool left_ctrl_down() { return provider() ? provider()() : default_left_ctrl(); }
void set_left_ctrl_provider(std::function<bool()> p) { provider() = std::move(p); }
void track_key_state() { tracker(); }

}  // namespace plat
