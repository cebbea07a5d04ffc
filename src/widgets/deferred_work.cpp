/*
 * Keeps a function and runs it once, either on run() or at a watched widget's first Show event.
 * Clearing the function afterwards makes done() true and turns later calls into no-ops.
 */
#include "deferred_work.h"

#include <QEvent>
#include <QWidget>

deferred_work::deferred_work(QObject* owner, std::function<void()> work) : QObject(owner), work_(std::move(work)) {}

deferred_work* deferred_work::when_shown(QWidget* widget) {
    if (done()) return this;
    if (widget->isVisible())
        run();
    else
        widget->installEventFilter(this);
    return this;
}

void deferred_work::run() {
    if (!work_) return;
    // Taken out first: the work may show the widget it waits for.
    const std::function<void()> work = std::exchange(work_, nullptr);
    work();
}

bool deferred_work::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        // The filter comes off before running, so no later Show reaches this object again.
        watched->removeEventFilter(this);
        run();
    }
    return false;
}

deferred_work* when_first_shown(QWidget* widget, std::function<void()> work) {
    return (new deferred_work(widget, std::move(work)))->when_shown(widget);
}
