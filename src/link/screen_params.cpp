/*
 * Builds the screen-parameter block and the clock data, and sends them with send_sessions, each
 * frame in a session of its own that closes the link when a send fails. The success box is
 * attached only to the last session.
 */
#include "link/screen_params.h"

#include "link/frames.h"
#include "link/play_control.h"
#include "link/single_frame.h"
#include "model/message_text.h"
#include "model/services.h"
#include "render/play_bytes.h"

namespace screenparam {

namespace {
constexpr message_text kClockSet{"ClockSet", "Time corrected successfully!", u"时间校正成功!"};
// -1 gives 0xFF, 3 gives 3, and 300 gives 300 & 0xFF = 44.
char index_byte(int index) { return char(index < 0 ? 0xFF : index & 0xFF); }
}  // namespace

QByteArray screen_param_block(const QString& name, int width, int height, int colour, int oe, int da) {
    QByteArray b(block_size, '\0');
    b.replace(0, 7, QByteArrayView("LED_GUI"));
    b[13] = 0x41;
    // At most 79 bytes leave byte 111 zero before the width at 112.
    const QByteArray narrow = render::toAnsiCut(name, name_field - 1);
    b.replace(name_at, narrow.size(), narrow);
    render::putBe16(b, 112, unsigned(width) & 0xFFFF);
    render::putBe16(b, 114, unsigned(height) & 0xFFFF);
    b[116] = index_byte(colour);
    b[117] = index_byte(oe);
    b[118] = index_byte(da);
    // Must stay the last write: a byte set after this would not be covered by the check.
    b[9] = char(render::xorOf(b, 9));
    return b;
}

QByteArray clock_data(const QDateTime& local) {
    const QDate d = local.date();
    const QTime t = local.time();
    QByteArray b(clock_size, '\0');
    render::putBe16(b, 0, unsigned(d.year()) & 0xFFFF);
    b[2] = char(d.month());
    b[3] = char(d.day());
    // Sunday, 7, becomes 0; Monday through Saturday keep 1..6.
    b[4] = char(d.dayOfWeek() % 7);  // Qt counts Monday 1 .. Sunday 7
    b[5] = char(t.hour());
    b[6] = char(t.minute());
    b[7] = char(t.second());
    return b;
}

namespace {
// Each frame in a session of its own; the success box once all went through.
void send_closing_on_failure(link_context& link, const QList<QByteArray>& frames, const QString& success,
                             const std::function<void(bool)>& done) {
    // One plan per frame, so each frame opens and closes its own session.
    QList<frame_plan> sessions;
    for (const QByteArray& frame : frames) {
        frame_plan plan;
        plan.frames = {frame};
        plan.after_failure = failed_send::close_link;
        sessions << plan;
    }
    // Set only on the last plan, so the box appears only after every frame went through. frames
    // must not be empty.
    sessions.last().success = success;
    send_sessions(link, sessions, [done](const single_frame_result& r) {
        // done gets ok() of the result send_sessions reports.
        if (done) done(r.ok());
    });
}
}  // namespace

// A controller may reset its link once it has new parameters: the play code
// goes on a link opened anew.
void send_screen_params(link_context& link, const QByteArray& block, std::function<void(bool)> done) {
    send_closing_on_failure(
        link, {ledlink::make_frame(ledlink::cmd_write_screen_params, block), play_control_frame(play_next_program)},
        parameters_sent_text(), done);
}

void send_clock(link_context& link, const QDateTime& local, std::function<void(bool)> done) {
    send_closing_on_failure(link, {ledlink::make_frame(ledlink::cmd_set_clock, clock_data(local))},
                            language_text_or(kClockSet), done);
}

}  // namespace screenparam
