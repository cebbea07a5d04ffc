#pragma once
// The transport of one transfer to a controller: link_open, then link_send
// once or more, then link_close, on a link_session. A session runs on the
// transfer's own thread (link_context.h starts it there) and owns its serial
// port, TCP and UDP clients, made and destroyed on that thread; its
// destination is fixed when the transfer starts, whatever the operator
// changes meanwhile. Link mode 0 is the serial port, 1 TCP; any other opens
// nothing.
//
// Every wait blocks the session's thread against the steady clock and never
// ends before its time: the acknowledgement polls, the connect, the pause
// after a TCP write, the senders' own pauses. A pause ends at once when the
// transfer is asked to stop; a frame written waits for its answer all the
// same, but after a stop no frame is written (link_send gives link_stopped)
// and a serial frame is not tried again. Destroying the session closes what
// is still open (port and its lock file, connection) without a word.
//
// What a session tells goes through its sinks: the status panel, boxes to be
// shown once the transfer has ended, and every pause it kept.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "link/frames.h"

class QIODevice;
class QSerialPort;
class QTcpSocket;
class QUdpSocket;
class transfer_channel;

// One entry of the serial-port list: the name the operator picks (e.g. "COM3"
// or "ttyUSB0") and the device it opens.
struct serial_port_entry {
    QString name;
    QString location;
};

// Every wait of the link and of the sending dialog, in milliseconds. Tests
// scale them down; the defaults are the controller's timing.
struct link_timing {
    int ack_wait_ms = 100;  // wait for a character between acknowledgement polls
    int ack_polls = 50;
    int attempts = 2;  // serial frame attempts
    int connect_timeout_ms = 1000;
    int tcp_reply_wait_ms = 100;  // after each TCP write
    int disconnect_timeout_ms = 1000;
    int before_blocks_ms = 50;  // sending dialog: before the first block
    int after_blocks_ms = 500;  // after the last block
    int after_close_ms = 1000;  // after closing the link at the end
    // Relay-server login: connecting, then up to relay_reply_polls waits for
    // the reply.
    int relay_connect_timeout_ms = 3000;
    int relay_reply_wait_ms = 50;
    int relay_reply_polls = 101;
    int after_scan_block_ms = 500;  // scan file: after its first block

    // Every wait multiplied by factor (at least 1 ms where it was nonzero).
    link_timing scaled(double factor) const;
    // The longest a stop may take: the wait of the frame in flight (its
    // answer, or the connect), then closing the connection.
    int stop_wait_ms() const;
};

// Where a transfer goes, as fixed at its start (link_context.h).
struct link_destination {
    int mode = -1;              // Screen_Mode: 0 serial, 1 network
    QString port_name;          // Screen_Com, as the status panel names it
    QString port_device;        // what opens; empty: the name was refused
    int baud = 57600;
    QString host;               // Screen_IP, or the direct-link address
    std::uint16_t tcp_port = ledlink::default_tcp_port;
    QByteArray set_if;          // direct link: the datagram, empty for none
    QHostAddress set_if_target;
    std::uint16_t udp_port = ledlink::default_udp_port;
};

// The link's texts, taken in the window's language when a transfer starts:
// the transfer's thread never reads the language file, which the window may
// replace meanwhile.
struct link_texts {
    QString unable_to_open, establish, connected, successfully, failed, setup_successfully, send_failure, stopped;
};

struct session_sinks {
    std::function<void(const QString&)> status;  // the status panel
    std::function<void(const QString&)> notice;  // a box, shown when the transfer has ended
    std::function<void(int ms)> pause_taken;     // every pause kept (tests)
};

namespace ledlink {
link_texts current_texts();
}

class link_session {
public:
    link_session(const link_destination& destination, const link_timing& timing, transfer_channel& channel,
                 session_sinks sinks = {}, const link_texts& texts = ledlink::current_texts());
    ~link_session();
    link_session(const link_session&) = delete;
    link_session& operator=(const link_session&) = delete;

    const link_destination destination;
    const link_timing timing;
    const link_texts texts;
    transfer_channel& channel;
    session_sinks sinks;

    // Made on first use, on the session's thread.
    QSerialPort& vcm1();
    QTcpSocket& idtcpclnt1();
    QUdpSocket& idpclnt1();
    bool serial_open_now() const;
    bool connected_now() const;

    // Set by a failed exchange; the close then reports the failure.
    bool exchange_failed = false;
    // A frame was held back because a stop was asked.
    bool withheld = false;

    bool stopping() const;
    // Waits ms by the steady clock; false, at once, when a stop is asked.
    bool pause(int ms);
    // Runs call on the window's thread (progress, rows, log lines).
    void post(std::function<void()> call);
    void status(const QString& text);
    void notice(const QString& text);

private:
    QSerialPort* port_ = nullptr;
    QTcpSocket* tcp_ = nullptr;
    QUdpSocket* udp_ = nullptr;
};

// Results of link_open and link_send: 1 done, 0 failed, link_stopped when a
// stop was asked before the frame went out.
constexpr int link_stopped = 3;

int link_open(link_session& session);
int link_send(link_session& session, const std::uint8_t* buffer, int length);
int link_send(link_session& session, const QByteArray& frame);
int link_close(link_session& session);

// Closes the port and opens the device with 8N1, no flow control, modem lines
// off, at baud; false when it does not open.
bool open_serial_device(QSerialPort& port, const QString& device, int baud);
// Waits up to ms (steady clock) for new bytes on the device; bytes already
// buffered do not end the wait. False when none came or the device failed.
bool wait_for_input(QIODevice& device, int ms);

// Texts of the link (language file section "Text", or the Chinese text).
namespace ledlink {
QString text_unable_to_open();
QString text_establish();
QString text_connected();
QString text_successfully();
QString text_failed();
QString text_setup_successfully();
QString text_send_failure();
QString text_busy();          // "正在通信中,请稍候..."
QString text_busy_closing();  // "正在通信中,请稍后再退出"
QString text_transfer_stopped();  // "传输已停止" (section "Message")
QString text_bundle_too_large();  // a bundle above max_bundle_size (section "Message")
// All of the above that a transfer tells, as they stand now.
link_texts current_texts();

// Default providers.
std::optional<QList<adapter_entry>> system_adapters();
QList<serial_port_entry> system_serial_ports();
// The number in a port name ("COM3" -> 3), 0 without one.
int port_number(const QString& name);
}  // namespace ledlink
