#pragma once
// The controller link as the window holds it: what every transfer starts from
// (ports, addresses, timing, and the providers tests replace), the status
// panel, and the one transfer that holds the link at a time.
//
// Every command that talks to the controller takes the hold (link_hold)
// before it sends anything and keeps it to its end, its last pause included;
// a command that finds the link held shows text_busy() and sends nothing. A
// transfer (start_transfer) fixes its destination from the controller record
// when it starts and runs on a worker thread (link_transport.h,
// transfer_runner.h): the record may change or another screen be selected
// meanwhile without moving it. What it posts, then its boxes, then its end
// arrive here in that order, after it has closed everything it opened. A
// stop (stop_transfer_and_wait: the main window's close; a quit) ends it at
// its next frame boundary; the message log (or tell_stopped) then says it
// was stopped.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "link/link_transport.h"
#include "link/transfer_runner.h"

struct control_card_struct;
class link_hold;
struct link_job;

// The second panel of the main window's status bar.
class LinkStatusPanel {
public:
    virtual ~LinkStatusPanel() = default;
    virtual void set_link_status(const QString& text) = 0;
};

class link_context : public QObject {
    Q_OBJECT
public:
    link_context();
    ~link_context() override;

    bool held = false;  // a command holds the link (link_hold)

    std::uint16_t tcp_port = ledlink::default_tcp_port;
    std::uint16_t udp_port = ledlink::default_udp_port;
    // Where "set_if" goes; null: the broadcast address of the adapter's subnet.
    QHostAddress set_if_target;
    link_timing timing;
    // The baud rate last set on the serial port (the serial search probes at it).
    int serial_baud = 57600;

    // The controller record of the current screen (default: the model's).
    std::function<control_card_struct*()> card;
    // The PC's adapters; empty when the list cannot be read.
    std::function<std::optional<QList<ledlink::adapter_entry>>()> adapters;
    // The serial ports present (beside them only terminal devices open).
    std::function<QList<serial_port_entry>()> serial_ports;
    // Told of every pause a transfer keeps, here, in order (tests).
    std::function<void(int ms)> pause_taken;
    // Says that a transfer was stopped; empty: a red line in the message log.
    std::function<void(const QString&)> tell_stopped;

    LinkStatusPanel* status = nullptr;
    QString status_text;  // the last status text set

    // The last "set_if" planned (tests and diagnostics).
    QByteArray last_set_if;
    QHostAddress last_set_if_address;

    void set_status(const QString& text);

    // Asks the running transfer to stop, waits for it (no event loop, at
    // most one frame's wait and the close) and delivers its end; false when
    // it did not end in time.
    bool stop_transfer_and_wait();

signals:
    // After a transfer's end has been delivered (its boxes shown).
    void transfer_finished();

private:
    friend void start_transfer(link_hold hold, link_job job);
    transfer_runner runner_;
};

// The link held by one command from before it sends anything to its end.
// Taken only while no other command holds it; otherwise the busy message is
// shown and the command must send nothing. Moved into start_transfer, it is
// released when the transfer's end is delivered.
class link_hold {
public:
    explicit link_hold(link_context& link);
    link_hold(link_hold&& other) noexcept;
    link_hold& operator=(link_hold&&) = delete;
    ~link_hold();
    explicit operator bool() const { return link_ != nullptr; }
    link_context* link() const { return link_; }

private:
    link_context* link_;
};

// A command holds the link.
bool link_in_use(const link_context& link);

// The context the sending dialog registered (the one every sender uses).
link_context* current_link();
void set_current_link(link_context* context);
// "获取系统网络信息失败": the PC's adapter list could not be read.
QString adapters_unreadable_text();
// The controller record of the model's current screen, or null.
control_card_struct* current_control_card();

// Where a transfer of the link's record goes: the serial device looked up
// (a name that is not listed and no serial line opens nothing), the
// direct-link address planned (its messages shown here) and written to the
// record with the port number.
link_destination fix_destination(link_context& link);

struct transfer_end {
    bool stopped = false;  // a frame was held back because of a stop
};

struct link_job {
    std::function<void(link_session&)> run;         // on the transfer's thread
    std::function<void(const transfer_end&)> done;  // here, after the boxes
};

// Starts the job on the link's own thread with the hold taken here (false,
// after the busy message, when the link is held) or the one given.
bool start_transfer(link_context& link, link_job job);
void start_transfer(link_hold hold, link_job job);
