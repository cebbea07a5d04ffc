#pragma once
// Settings frames to the controller of the current screen: link_open, then
// link_send for each frame in order, then link_close, each only after the
// previous one returned 1, all under one hold of the link (a link held by
// another command ends it at the opening with 2, the busy message shown). A failed open or close ends it. A failed send ends
// it too and, by the caller's choice, either leaves the link as it stands (the
// play-control and settings commands: the controller's tools rely on nothing
// else) or closes it so that no port or connection stays open behind the
// failure; a send refused because another serial frame still waits is never
// followed by a close, which would be refused as well. The transport reports
// its own failures.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class link_context;

struct single_frame_result {
    enum step_t { opening, sending, closing, done } step = opening;
    int code = 0;  // what the step that ended it returned (1 when done)
    bool ok() const { return step == done; }
    // Every frame reached the controller (the close may still have failed).
    bool sent() const { return step == closing || step == done; }
};

enum class failed_send { leave_link_open, close_link };

// after_frame(k) runs after frame k was sent successfully (a pause).
single_frame_result send_frames(link_context& link, const QList<QByteArray>& frames, failed_send after_failure,
                                const std::function<void(int)>& after_frame = {});
single_frame_result send_single_frame(link_context& link, const QByteArray& frame,
                                      failed_send after_failure = failed_send::leave_link_open);

// Shows the send-failure message box unless the failure was told already: a
// serial frame without acknowledgement (the transport's own box) or a refusal
// while a serial frame waits (result 2).
void report_send_failure(link_context& link, int code, bool after_open);

// The texts of the settings dialogs' success boxes: the language file's
// "Text"/"SetupSuccessfully", or the given Chinese text without one.
QString setup_success_text(const char* chinese);
