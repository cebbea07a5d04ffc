#pragma once
// The two ways of finding controllers and the program read-back, on the
// sending dialog's link:
// - serial_discover probes every listed serial port with the identity query
//   (two attempts per port) and adds a row for each valid answer;
// - broadcast_discovery sends one request datagram, and discovery_listener
//   turns each answer on the reply port into a row;
// - read_controller_info asks the current screen's controller for its
//   program's description.
//
// The serial probes and the read-back run on the link's own thread as a
// transfer (link_context.h): the window and arriving datagrams stay live,
// rows and status texts arrive through queued calls, every wait is bounded
// by discovery_timing and kept by the steady clock. A probed port is closed
// again before the next one; nothing stays open after the transfer's end.
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "link/discovery.h"
#include "link/frames.h"

class QUdpSocket;
class link_context;
class link_hold;

namespace discovery {

// Pauses in milliseconds and poll counts; tests shorten them.
struct discovery_timing {
    int query_pause_ms = 150;     // after writing a query
    int first_char_wait_ms = 10;  // then at most this for a first byte
    int poll_ms = 50;
    int poll_budget = 20;  // a poll with bytes costs 1, a silent one 5
    int attempts = 2;      // queries per port
    int read_info_rounds = 10;
};

// The search dialog as the discovery sees it.
class discovery_sink {
public:
    virtual ~discovery_sink() = default;
    // Status panel 0.
    virtual void set_search_status(const QString& text) = 0;
    virtual void add_search_row(const search_row& row) = 0;
};

struct discovery_setup {
    display_texts texts = built_in_texts();
    type_name_lookup types;  // empty: [ID] of "led.ctl"
    discovery_timing timing;
};

// Type names by id from "led.ctl" next to the program (read at each call).
type_name_lookup led_ctl_type_names();

// The status texts ("查找串口: ", "搜索:网络" or the language file's).
QString text_searching_port();
QString text_searching_network();

// Probes the ports of the link's port list in name order at the baud rate
// last set on the link's serial port, with the hold given (one not taken:
// nothing probed), which it keeps to its end. done runs once the probes have
// ended (at once without a hold).
void serial_discover(link_hold hold, discovery_sink& sink, const discovery_setup& setup,
                     std::function<void()> done = {});

// The address a request carries: the first Ethernet adapter's address, else
// the first wireless one's; empty when no adapter has one.
QString discovery_address(const QList<ledlink::adapter_entry>& adapters);

// Sends the request for pc_address to target (null: pc_address cut to its
// ".255" broadcast) at port. Returns the target used; null when nothing was
// sent (no address, or the socket refused the datagram).
QHostAddress broadcast_discovery(QUdpSocket& client, const QString& pc_address, const QHostAddress& target,
                                 quint16 port = request_port);

// The reply listener: on from start() to stop(). Each datagram is handed on
// with its sender's address, on the thread that owns the listener.
class discovery_listener : public QObject {
    Q_OBJECT
public:
    explicit discovery_listener(QObject* parent = nullptr);
    ~discovery_listener() override;
    // Binds address:port (port 0: one the system picks); false when it
    // cannot. Returns with the listener on.
    bool start(const QHostAddress& address = QHostAddress::AnyIPv4, quint16 port = reply_port);
    void stop();
    bool listening() const;
    quint16 port() const;

signals:
    void datagram_received(const QByteArray& data, const QString& sender);

private:
    void read_pending();
    QUdpSocket* socket_ = nullptr;
};

// Writes the program query to the link's serial port and collects the answer
// (receive_buffer_size bytes at most) until a whole reply is there, the
// buffer is full or the rounds are used up. Opens and closes the current
// screen's link around it, holding it meanwhile, and shows the send-failure
// message when either fails. done gets the buffer and the number of bytes
// received; -1, after the busy message and at once, when another command
// holds the link.
void read_controller_info(link_context& link, const discovery_timing& timing,
                          std::function<void(const QByteArray& buffer, int count)> done);

}  // namespace discovery
