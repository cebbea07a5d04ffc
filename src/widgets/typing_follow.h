#pragma once
// What follows the operator's typing into a document (saving it to its file,
// counting its pages, redrawing the region's preview) costs the whole
// document, so it never runs on a key's path: the work runs once the typing
// has paused for kPauseMs, counted from the end of the last change's own work
// (a key in a long paragraph is laid out for a second or more: a pause
// counted from its start would be over before the keys typed meanwhile are
// read, and the work would run between every two of them).
// flush() runs pending work at once; the box's owner calls it wherever the
// file is read or the editing ends (the focus leaving, a close, a stop
// signal, Preview, Send, USB, another region or document), so nothing typed
// is ever left out of the file.
#include <QObject>
#include <QTimer>
#include <functional>

class typing_follow : public QObject {
    Q_OBJECT
public:
    static constexpr int kPauseMs = 500;

    // Deleted with `owner`; the work may use whatever the owner owns.
    typing_follow(QObject* owner, std::function<void()> work);

    // A change of the operator's: the work is due after the next pause.
    void changed();
    // Runs the pending work now; false when none was pending.
    bool flush();
    bool pending() const { return pending_; }

private:
    QTimer timer_;
    std::function<void()> work_;
    bool pending_ = false;
    bool restart_posted_ = false;
};
