#pragma once
// One settings frame to the controller of the current screen: link_open, then
// link_send, then link_close, each only after the previous one returned 1. A
// failed step leaves the link as it stands (a failed send leaves it open).
#include <QByteArray>
#include <QString>

class link_context;

struct single_frame_result {
    enum step_t { opening, sending, closing, done } step = opening;
    int code = 0;  // what the step that ended it returned (1 when done)
    bool ok() const { return step == done; }
};

single_frame_result send_single_frame(link_context& link, const QByteArray& frame);

// Shows the send-failure message box unless the failure was told already: a
// serial frame without acknowledgement (the transport's own box) or a refusal
// while a serial frame waits (result 2).
void report_send_failure(link_context& link, int code, bool after_open);

// The texts of the settings dialogs' success boxes: the language file's
// "Text"/"SetupSuccessfully", or the given Chinese text without one.
QString setup_success_text(const char* chinese);
