/*
 * Holds the play-control menu's items and sends one play-control frame for a chosen item, passing
 * back the result code of the step that ended it.
 */
#include "link/play_control.h"

#include "link/frames.h"
#include "link/single_frame.h"

const play_control_item play_control_items[10] = {
    {"N21", "暂停播放&", 3}, {"N23", "继续播放&", 5},     {"N22", "下一节目&", 1}, {"N24", "进入自测&", 6},
    {"N25", "退出自测&", 7}, {"N30", nullptr, 0},         {"N28", "开屏&", 5},     {"N29", "关屏&", 4},
    {"N27", nullptr, 0},     {"N26", "复位控制器&", 255},
};

QByteArray play_control_frame(std::uint8_t code) { return ledlink::make_frame(ledlink::cmd_play_control, code); }

void send_play_control(link_context& link, int tag, std::function<void(int)> done) {
    frame_plan plan;
    // Only the tag's low byte is sent: tag 255 gives 0xFF.
    plan.frames = {play_control_frame(std::uint8_t(tag & 0xFF))};
    send_frames(link, plan, [done](const single_frame_result& r) {
        if (done) done(r.code);
    });
}
