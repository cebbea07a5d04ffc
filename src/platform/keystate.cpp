/*
 * Tracks whether the left or right Ctrl and Alt keys are down by combining two sources: a
 * key_tracker event filter on the application, which records per side the last press or release
 * seen by native key symbol, and the modifier bits the windowing system reports. Each public query
 * calls its provider when one is set, otherwise the default reading. The tracker is created lazily
 * by the first query or by track_key_state once an application exists, and lives as the
 * application's child.
 */
#include "platform/keystate.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace plat {

namespace {

// One modifier with a left and a right key: the Qt key, the modifier bit and
// the X11 key symbols of the two keys.
struct side_key {
    Qt::Key key;
    Qt::KeyboardModifier modifier;
    quint32 left_symbol;
    quint32 right_symbol;
};
constexpr side_key kCtrl{Qt::Key_Control, Qt::ControlModifier, 0xFFE3, 0xFFE4};
constexpr side_key kAlt{Qt::Key_Alt, Qt::AltModifier, 0xFFE9, 0xFFEA};

struct side_state {
    bool left = false;
    bool right = false;
};

class key_tracker : public QObject {
public:
    side_state ctrl, alt;

protected:
    // Hands every event on to the base filter, so key events are only watched, never consumed.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            const auto* k = static_cast<QKeyEvent*>(e);
            const bool down = e->type() == QEvent::KeyPress;
            follow(kCtrl, ctrl, k, down);
            follow(kAlt, alt, k, down);
        }
        return QObject::eventFilter(watched, e);
    }

private:
    // Events of other keys are skipped; a matching key whose native symbol is neither side's
    // changes nothing.
    static void follow(const side_key& key, side_state& state, const QKeyEvent* k, bool down) {
        if (k->key() != key.key) return;
        if (k->nativeVirtualKey() == key.right_symbol)
            state.right = down;
        else if (k->nativeVirtualKey() == key.left_symbol)
            state.left = down;
    }
};

// Before any application exists this returns null and tries again on the next call; once made, the
// tracker is parented to the application so it goes with it.
key_tracker* tracker() {
    static key_tracker* t = nullptr;
    if (!t && QCoreApplication::instance()) {
        t = new key_tracker;
        t->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(t);
    }
    return t;
}

std::function<bool()>& ctrl_provider() {
    static std::function<bool()> p;
    return p;
}

std::function<bool()>& alt_provider() {
    static std::function<bool()> p;
    return p;
}

std::function<bool()>& right_ctrl_provider() {
    static std::function<bool()> p;
    return p;
}

// Without a GUI application no modifier state can be queried, so nothing counts as held.
bool held(const side_key& key) {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           (QGuiApplication::queryKeyboardModifiers() & key.modifier);
}

// Example: Ctrl held and only a right press seen gives false; Ctrl held with no event seen, or
// with no tracker yet, gives true.
bool default_left(const side_key& key, side_state key_tracker::*state) {
    if (!held(key)) return false;
    // The modifier is held: it is the left key unless only the right one was seen.
    const key_tracker* t = tracker();
    return !t || (t->*state).left || !(t->*state).right;
}

// Both must agree: the modifier held and a right press seen; with no tracker the answer is false.
bool default_right(const side_key& key, side_state key_tracker::*state) {
    const key_tracker* t = held(key) ? tracker() : nullptr;
    return t && (t->*state).right;
}

}  // namespace

bool left_ctrl_down() { return ctrl_provider() ? ctrl_provider()() : default_left(kCtrl, &key_tracker::ctrl); }
bool left_alt_down() { return alt_provider() ? alt_provider()() : default_left(kAlt, &key_tracker::alt); }
bool right_ctrl_down() {
    return right_ctrl_provider() ? right_ctrl_provider()() : default_right(kCtrl, &key_tracker::ctrl);
}
void set_left_ctrl_provider(std::function<bool()> p) { ctrl_provider() = std::move(p); }
void set_left_alt_provider(std::function<bool()> p) { alt_provider() = std::move(p); }
void set_right_ctrl_provider(std::function<bool()> p) { right_ctrl_provider() = std::move(p); }
void track_key_state() { tracker(); }

}  // namespace plat
