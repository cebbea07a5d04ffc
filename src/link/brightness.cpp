/*
 * Works on the controller record's brightness block: maps the mode byte to a shown page, addresses
 * single bytes and timed entries, reads and writes the two-byte period, and builds and sends the
 * set-brightness frame.
 */
#include "link/brightness.h"

#include "link/frames.h"
#include "link/single_frame.h"
#include "model/Struct.h"
#include "model/services.h"

int brightness_page(std::uint8_t mode_byte) {
    // The byte is taken as signed: 0xFF is -1, and -1 % 3 is -1 in C++, which the next line lifts
    // to 2.
    const int m = int(std::int8_t(mode_byte)) % 3;
    return m < 0 ? m + 3 : m;
}

int normalize_brightness_mode(control_card_struct& card) {
    const int page = brightness_page(card.Screen_B_Mode);
    card.Screen_B_Mode = std::uint8_t(page);
    return page;
}

// k is 1-based, so k = 1 is brightness[0].
std::uint8_t& brightness_byte(control_card_struct& card, int k) { return card.brightness[k - 1]; }

std::uint8_t* brightness_timed_entry(control_card_struct& card, int i) { return card.brightness + 4 * i; }

// Low byte first: bytes 0x2C, 0x01 give 300 seconds.
int brightness_period(const control_card_struct& card) { return card.brightness[2] | (card.brightness[3] << 8); }

void set_brightness_period(control_card_struct& card, int seconds) {
    // Only the low 16 bits are kept, so 70000 is stored as 4464.
    card.brightness[2] = std::uint8_t(seconds & 0xFF);
    card.brightness[3] = std::uint8_t((seconds >> 8) & 0xFF);
}

QByteArray brightness_data(const control_card_struct& card) {
    // Mode byte first, then the whole block, giving 1 + sizeof brightness bytes.
    QByteArray d(1, char(card.Screen_B_Mode));
    d.append(reinterpret_cast<const char*>(card.brightness), sizeof card.brightness);
    return d;
}

void send_brightness(link_context& link, const control_card_struct& card, std::function<void(bool)> done) {
    frame_plan plan;
    plan.frames = {ledlink::make_frame(ledlink::cmd_set_brightness, brightness_data(card))};
    plan.success = setup_success_text("亮度设置成功!");
    send_frames(link, plan, [done](const single_frame_result& r) {
        if (done) done(r.ok());
    });
}
