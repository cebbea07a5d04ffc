#pragma once
// Timed switching of the screen: the three slots of the controller record and
// the 48 data bytes of the A5 frame. Slots travel little-endian as they lie in
// the record (marker, on minute, off minute, check word, 8 reserved bytes);
// timed switching off sends 48 bytes 0xFF instead.
//
// Nothing is sent while a slot holds a minute outside 0..1439 (a project file
// may carry any 16-bit value) or an active slot switches on after it switches
// off; the record then keeps its check words as they were.
#include <QByteArray>
#include <QString>
#include <functional>

struct control_card_struct;
class link_context;

constexpr int timer_switch_data_size = 48;
constexpr int minutes_per_day = 1440;

struct timer_slot_fault {
    enum kind_t { none, minute_out_of_range, inverted } kind = none;
    int slot = -1;  // 0..2
    QString message() const;
};

// The first fault of the three slots, whatever the timed switching flag.
timer_slot_fault check_timer_slots(const control_card_struct& card);
// marker ^ on ^ off into each slot.
void store_timer_check_words(control_card_struct& card);
QByteArray timer_switch_data(const control_card_struct& card);

// The dialog's send: checks (a message and nothing sent on a fault), check
// words, the frame through open/send/close, and the success box. The link
// failures are told by the transport alone. done(true) when all three steps
// passed; it runs at once for a fault or a held link.
void send_timer_switch(link_context& link, control_card_struct& card, std::function<void(bool)> done = {});
