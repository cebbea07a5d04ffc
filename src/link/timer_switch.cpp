/*
 * Checks, seals, encodes and sends the controller's three timer switch slots. send_timer_switch
 * runs check_timer_slots first; on a fault it shows the fault's message and reports false without
 * changing the record. Otherwise it writes the check words into the card, encodes the slots with
 * timer_switch_data, and sends one frame through send_frames, passing r.ok() to done.
 */
#include "link/timer_switch.h"

#include "link/frames.h"
#include "link/single_frame.h"
#include "model/Struct.h"
#include "model/message_text.h"
#include "model/services.h"

namespace {
constexpr message_text kTimeOutOfRange{"SwitchTimeOutOfRange",
                                       "The time is out of range (00:00-23:59); please set it again",
                                       u"定时时间超出范围(00:00-23:59),请重新设置"};
constexpr message_text kInverted{"SwitchTimesInverted",
                                 "The switch-off time must be later than the switch-on time; please set it again",
                                 u"关屏时间必须大于开屏时间,请重新设置"};
}  // namespace

QString timer_slot_fault::message() const {
    switch (kind) {
    case inverted:
        return language_text_or(kInverted);
    case minute_out_of_range:
        return language_text_or(kTimeOutOfRange);
    case none:
        break;
    }
    return QString();
}

timer_slot_fault check_timer_slots(const control_card_struct& card) {
    for (int i = 0; i < 3; ++i) {
        const timer_switch_slot& s = card.timer_slots[i];
        // The range is checked on all three slots before any order check, so a range fault in slot
        // 2 is reported ahead of an inversion in slot 0. A value of 1440 is already out of range.
        if (s.on_minute >= minutes_per_day || s.off_minute >= minutes_per_day)
            return {timer_slot_fault::minute_out_of_range, i};
    }
    for (int i = 0; i < 3; ++i) {
        const timer_switch_slot& s = card.timer_slots[i];
        // Only slots in use are checked for order, and equal times pass: on 480 with off 480 is
        // accepted.
        if (s.marker == TIMER_SLOT_IN_USE && s.on_minute > s.off_minute) return {timer_slot_fault::inverted, i};
    }
    return {};
}

void store_timer_check_words(control_card_struct& card) {
    // For example, on 480 (0x01E0) and off 1080 (0x0438) give marker ^ 0x05D8.
    for (timer_switch_slot& s : card.timer_slots) s.check_word = s.marker ^ s.on_minute ^ s.off_minute;
}

QByteArray timer_switch_data(const control_card_struct& card) {
    // When timed switching is off, the output is filled with 0xFF whatever the slots hold.
    if (card.timer_switch_on == 0) return QByteArray(timer_switch_data_size, char(0xFF));
    QByteArray d;
    d.reserve(timer_switch_data_size);
    // Low byte first: 1080 (0x0438) goes out as 0x38, 0x04.
    auto put16 = [&d](u16 v) {
        d.append(char(v & 0xFF));
        d.append(char(v >> 8));
    };
    for (const timer_switch_slot& s : card.timer_slots) {
        put16(s.marker);
        put16(s.on_minute);
        put16(s.off_minute);
        put16(s.check_word);
        // The reserved bytes are copied exactly as they lie in the slot.
        d.append(reinterpret_cast<const char*>(s.reserved), sizeof s.reserved);
    }
    return d;
}

void send_timer_switch(link_context& link, control_card_struct& card, std::function<void(bool)> done) {
    const timer_slot_fault fault = check_timer_slots(card);
    if (fault.kind != timer_slot_fault::none) {
        message_box(fault.message());
        if (done) done(false);
        return;
    }
    // Done only after the checks pass, so a refused record keeps its earlier check words.
    store_timer_check_words(card);
    frame_plan plan;
    plan.frames = {ledlink::make_frame(ledlink::cmd_set_timer_switch, timer_switch_data(card))};
    plan.success = setup_success_text("设置成功!");
    send_frames(link, plan, [done](const single_frame_result& r) {
        if (done) done(r.ok());
    });
}
