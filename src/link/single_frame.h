#pragma once
// Settings frames to the controller of the current screen as one transfer:
// one session or more, each link_open, then link_send for each of its frames
// in order, then link_close, each step only after the previous one returned
// 1, all under one hold of the link (a link held by another command refuses
// it with the busy message, nothing sent), so that nothing of another command
// comes between the sessions. A failed open or close ends it. A failed send
// ends it too and, by the caller's choice, either goes without the close (the
// play-control and settings commands: the status panel keeps what it said)
// or closes the link with its status; either way the transfer's end closes
// the port and the connection. A stop closes it at the next frame. The
// transport reports its own failures; the boxes come once the transfer has
// ended.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class link_context;
class link_session;

struct single_frame_result {
    enum step_t { opening, sending, closing, done } step = opening;
    // What the step that ended it returned (1 when done); link_held when
    // another command held the link.
    int code = 0;
    bool ok() const { return step == done; }
    // Every frame reached the controller (the close may still have failed).
    bool sent() const { return step == closing || step == done; }
    bool stopped() const;
};

constexpr int link_held = 2;

enum class failed_send { leave_link_open, close_link };

struct frame_plan {
    QList<QByteArray> frames;
    failed_send after_failure = failed_send::leave_link_open;
    QList<int> pause_after;  // ms after frame k, where given
    // The send-failure box for a link that does not open, and for a frame
    // that fails where the transport has not said so itself.
    bool tell_open_failure = false;
    bool tell_send_failure = false;
    QString success;  // shown when every step went through
};

// done runs here once the transfer has ended (at once when the link is held).
void send_frames(link_context& link, frame_plan plan, std::function<void(const single_frame_result&)> done = {});
// The sessions one after the other, each only when the one before went
// through; done has the result of the last session run.
void send_sessions(link_context& link, QList<frame_plan> sessions,
                   std::function<void(const single_frame_result&)> done = {});

// On the transfer's thread: the steps themselves.
single_frame_result run_frames(link_session& session, const frame_plan& plan);

// The send-failure box once the transfer has ended, unless the failure was
// told already (a serial frame without acknowledgement: the transport's own
// box) or it was a stop.
void report_send_failure(link_session& session, int code, bool after_open);

// The texts of the settings dialogs' success boxes: the language file's
// "Text"/"SetupSuccessfully", or the given Chinese text without one.
QString setup_success_text(const char* chinese);
// "发送参数成功!": screen or scan parameters sent.
QString parameters_sent_text();
