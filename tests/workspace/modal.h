#pragma once
// A workspace command that shows a modal dialog, run from a test: `inside`
// runs on the dialog once it shows, then the dialog is closed.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace testsupport {

// Triggers the item; `inside` runs on the modal dialog of class W once it
// shows, which is then closed. False when none showed; a dialog that is
// never handled is closed by the guard so the run cannot hang.
template <class W> bool with_modal(const std::function<void()>& trigger, const std::function<void(W*)>& inside) {
    bool shown = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* d = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!d) return;
        watch.stop();
        shown = true;
        inside(d);
        d->close();
    });
    watch.start();
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->close();
    });
    guard.start(15000);
    trigger();
    return shown;
}

template <class W> bool with_modal(QAction* item, const std::function<void(W*)>& inside) {
    return with_modal<W>([item] { item->trigger(); }, inside);
}

template <class W> bool with_modal(QAbstractButton* button, const std::function<void(W*)>& inside) {
    return with_modal<W>([button] { button->click(); }, inside);
}

}  // namespace testsupport
