/*
 * Keeps the window's controller link: the one registered context, the hold a command takes before
 * sending, and the start of a transfer. start_transfer takes or receives a link_hold, fixes the
 * destination from the current controller record (planning the direct-link address when needed),
 * and hands a job to the context's transfer_runner. The worker posts status, notices and pauses
 * back to this thread. The end handler then releases the hold, shows the collected notices,
 * reports a stop, calls done and emits transfer_finished, in that order.
 */
#include "link/link_context.h"

#include <memory>

#include "link/serial_port_names.h"
#include "model/Struct.h"
#include "model/effects_colours.h"
#include "model/message_text.h"
#include "model/services.h"

using namespace ledlink;

namespace {
// The context's destructor clears this when that context is the registered one, so current_link
// does not keep pointing at a destroyed context.
link_context* g_current = nullptr;

constexpr message_text kAddressOrMaskWrong{"AddressOrMaskWrong", "The IP address or the subnet mask is wrong!",
                                           u"IP地址或子网掩码错误!"};

// The controller's address for a direct cable, planned from the PC's
// adapters; without a plan the address last derived stays.
void plan_direct_link(link_context& link, control_card_struct& card, link_destination& d) {
    // A provider set on the context replaces the system list.
    const auto adapters = link.adapters ? link.adapters() : system_adapters();
    if (!adapters) message_box(adapters_unreadable_text());
    // When the list cannot be read, planning runs over an empty list and finds no valid address.
    // The wrong-address box therefore follows the unreadable box.
    const direct_link_plan plan = plan_direct_link(adapters ? *adapters : QList<adapter_entry>());
    if (!plan.valid) {
        message_box(language_text_or(kAddressOrMaskWrong));
        return;
    }
    // Written back to the record so that fix_destination uses it as the host.
    card.direct_link_address() = plan.controller_address;
    d.set_if = make_set_if(plan.controller_address, plan.mask);
    // A target set on the context overrides the subnet broadcast.
    d.set_if_target = link.set_if_target.isNull() ? QHostAddress(plan.broadcast) : link.set_if_target;
    link.last_set_if = d.set_if;
    link.last_set_if_address = d.set_if_target;
}
}  // namespace

QString adapters_unreadable_text() {
    static constexpr message_text unreadable{"AdaptersUnreadable", "Cannot read the network information of the system",
                                             u"获取系统网络信息失败"};
    return language_text_or(unreadable);
}

// The provider defaults to the function that reads the model's current screen, so each call sees
// whichever screen is selected at that moment.
link_context::link_context() { card = current_control_card; }

link_context::~link_context() {
    if (g_current == this) g_current = nullptr;
}

void link_context::set_status(const QString& text) {
    status_text = text;
    if (status) status->set_link_status(text);
}

bool link_context::stop_transfer_and_wait() { return runner_.stop_and_wait(timing.stop_wait_ms() + 500); }

// Holding is a flag checked and set on the calling thread. A hold that is not taken stays null and
// has already shown the busy box.
link_hold::link_hold(link_context& link) : link_(link_in_use(link) ? nullptr : &link) {
    if (link_)
        link_->held = true;
    else
        message_box(text_busy());
}

// The source is emptied so that only one hold clears the flag.
link_hold::link_hold(link_hold&& other) noexcept : link_(other.link_) { other.link_ = nullptr; }

link_hold::~link_hold() {
    if (link_) link_->held = false;
}

bool link_in_use(const link_context& link) { return link.held; }

link_context* current_link() { return g_current; }
void set_current_link(link_context* context) { g_current = context; }

control_card_struct* current_control_card() {
    screen_struct* screen = current_screen();
    if (!screen || !screen->play_list) return nullptr;
    return &screen->play_list->card;
}

link_destination fix_destination(link_context& link) {
    link_destination d;
    control_card_struct* card = link.card ? link.card() : nullptr;
    if (!card) return d;
    d.mode = card->Screen_Mode;
    d.tcp_port = link.tcp_port;
    d.udp_port = link.udp_port;
    // Mode 0 is a serial line and mode 1 the network; any other mode leaves the destination
    // without a port or host.
    if (d.mode == 0) {
        // For example, COM3 gives 3.
        card->com_port_number = port_number(card->Screen_Com);
        d.port_name = card->Screen_Com;
        // The name comes from a project file, the operator or a search row:
        // only a listed port or a serial line is ever opened.
        d.port_device =
            serial_port_device(card->Screen_Com, link.serial_ports ? link.serial_ports() : system_serial_ports());
        // Only the exact text 9600 selects 9600; anything else, including an empty field, gives
        // 57600.
        d.baud = card->Screen_ComB == QLatin1String("9600") ? 9600 : 57600;
        link.serial_baud = d.baud;
    } else if (d.mode == 1) {
        // Network mode 0 is the direct cable and uses the address just planned; if planning
        // failed, the address derived earlier stays. Otherwise the record's IP is the host.
        if (card->Screen_Net_Mode == 0) plan_direct_link(link, *card, d);
        d.host = card->Screen_Net_Mode == 0 ? card->direct_link_address() : card->Screen_IP;
    }
    return d;
}

bool start_transfer(link_context& link, link_job job) {
    // The hold taken here shows the busy box itself when the link is already held.
    link_hold hold(link);
    if (!hold) return false;
    start_transfer(std::move(hold), std::move(job));
    return true;
}

void start_transfer(link_hold hold, link_job job) {
    link_context* link = hold.link();
    if (!link) return;
    const link_destination destination = fix_destination(*link);
    // Destination, timing, texts and the pause flag are copied here, so changes to the context
    // during the transfer do not reach the worker.
    const link_timing timing = link->timing;
    const link_texts texts = current_texts();
    const bool tell_pauses = bool(link->pause_taken);
    auto end = std::make_shared<transfer_end>();
    auto notices = std::make_shared<QStringList>();
    // Shared so that the work and end lambdas refer to the same hold; it lives until the end
    // lambda resets it.
    auto kept = std::make_shared<link_hold>(std::move(hold));

    auto work = [=, run = std::move(job.run)](transfer_channel& channel) {
        session_sinks sinks;
        // Each sink runs on the worker and only posts, so set_status, the notice list and
        // pause_taken are touched only on this thread.
        sinks.status = [&channel, link](const QString& text) { channel.post([link, text] { link->set_status(text); }); };
        sinks.notice = [&channel, notices](const QString& text) { channel.post([notices, text] { *notices << text; }); };
        if (tell_pauses)
            sinks.pause_taken = [&channel, link](int ms) {
                channel.post([link, ms] {
                    if (link->pause_taken) link->pause_taken(ms);
                });
            };
        link_session session(destination, timing, channel, sinks, texts);
        if (run) run(session);
        // The end lambda reads this after the work has finished; stopped is true only when a frame
        // was withheld.
        end->stopped = session.withheld;
    };  // the session closes what it opened before the end is posted
    auto ended = [=, done = std::move(job.done)]() mutable {
        // Released before the boxes, done and the signal, so each of them finds the link free.
        kept.reset();
        for (const QString& text : *notices) message_box(text);
        if (end->stopped) {
            if (link->tell_stopped)
                link->tell_stopped(text_transfer_stopped());
            else
                log_message(LOG_RED, text_transfer_stopped());
        }
        if (done) done(*end);
        emit link->transfer_finished();
    };
    link->runner_.start(std::move(work), std::move(ended));
}
