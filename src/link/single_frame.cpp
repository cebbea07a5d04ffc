/*
 * Runs frame plans over a link session and reports how far each got. run_frames opens the link,
 * sends each frame with an optional pause after it, closes it, and records in single_frame_result
 * the step reached and the code that ended it. send_sessions puts a list of plans into one
 * link_job, so they run back to back under a single start_transfer, and hands the last result to
 * done once the transfer ends. report_send_failure and the two text helpers supply the boxes.
 */
#include "link/single_frame.h"

#include "link/link_context.h"
#include "model/message_text.h"
#include "model/services.h"

bool single_frame_result::stopped() const { return code == link_stopped; }

single_frame_result run_frames(link_session& s, const frame_plan& plan) {
    single_frame_result r;
    r.code = link_open(s);
    // Any code other than 1 ends the plan here, with the step still at opening.
    if (r.code != 1) {
        if (plan.tell_open_failure) report_send_failure(s, r.code, false);
        return r;
    }
    r.step = single_frame_result::sending;
    for (int k = 0; k < plan.frames.size(); ++k) {
        r.code = link_send(s, plan.frames[k]);
        if (r.code != 1) {
            if (plan.tell_send_failure) report_send_failure(s, r.code, true);
            // A stop always closes the link, even when the plan asks to leave it open after a
            // failed send.
            if (plan.after_failure == failed_send::close_link || r.code == link_stopped) link_close(s);
            return r;
        }
        // pause_after may be shorter than frames: with three frames and pause_after {50}, only the
        // first frame is followed by a 50 ms pause.
        if (k < plan.pause_after.size()) s.pause(plan.pause_after[k]);
    }
    r.step = single_frame_result::closing;
    r.code = link_close(s);
    // A failed close leaves the step at closing, so sent() is true and ok() is false.
    if (r.code != 1) return r;
    r.step = single_frame_result::done;
    if (!plan.success.isEmpty()) s.notice(plan.success);
    return r;
}

void send_frames(link_context& link, frame_plan plan, std::function<void(const single_frame_result&)> done) {
    send_sessions(link, {std::move(plan)}, std::move(done));
}

void send_sessions(link_context& link, QList<frame_plan> sessions,
                   std::function<void(const single_frame_result&)> done) {
    // Shared because the run lambda writes it and the done lambda reads it after the transfer has
    // ended.
    auto result = std::make_shared<single_frame_result>();
    link_job job;
    job.run = [sessions = std::move(sessions), result](link_session& s) {
        // Each plan overwrites the result, and the first plan that is not ok ends the loop, so
        // later plans are never run.
        for (const frame_plan& plan : sessions)
            if (!(*result = run_frames(s, plan)).ok()) return;
    };
    job.done = [result, done](const transfer_end&) {
        if (done) done(*result);
    };
    if (start_transfer(link, std::move(job))) return;
    // Any refused start is reported here, at once, as link_held in the opening step.
    if (done) done({single_frame_result::opening, link_held});
}

void report_send_failure(link_session& s, int code, bool after_open) {
    if (code == link_stopped) return;
    // After the link has opened, a destination in mode 0 gets no box from here.
    if (after_open && s.destination.mode == 0) return;
    s.notice(s.texts.send_failure);
}

QString parameters_sent_text() {
    static constexpr message_text sent{"ParametersSent", "Parameters sent successfully!", u"发送参数成功!"};
    return language_text_or(sent);
}

// Looks up "Text"/"SetupSuccessfully" in the language file, and falls back to the English text or
// the given UTF-8 text.
QString setup_success_text(const char* chinese) {
    return language_text_or(QStringLiteral("Text"), QStringLiteral("SetupSuccessfully"),
                            QStringLiteral("Setup successfully"), QString::fromUtf8(chinese));
}
