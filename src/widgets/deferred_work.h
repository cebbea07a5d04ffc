#pragma once
// Work put off until it is first needed, the one way the program does that:
// most windows are made hidden at start, and what only their sight needs
// (style sheets, fonts, delegates, pages, grips, texts read from files)
// waits until they are shown.
//
// The work runs once: at the first run(), or as a watched widget gets its
// first Show event (QWidget sends one to a widget and to each of its visible
// children as they become visible), whichever comes first. It runs before
// the widget's own show handling and before its first paint. It never runs
// once its owner is gone.
#include <QObject>
#include <functional>

class QWidget;

class deferred_work : public QObject {
public:
    // Deleted with `owner`; the work may use whatever the owner owns.
    deferred_work(QObject* owner, std::function<void()> work);

    // Runs the work as well when `widget` is first shown: at once when the
    // widget is visible already. Returns this.
    deferred_work* when_shown(QWidget* widget);
    // Runs the work now unless it ran.
    void run();
    bool done() const { return !work_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> work_;
};

// The work waits for the widget's first show; nothing asks for it earlier.
// The returned object (the widget's) tells whether the work has run.
deferred_work* when_first_shown(QWidget* widget, std::function<void()> work);
