#pragma once
// The transport every sender uses to reach the controller of the current
// screen: link_open, then link_send once or more, then link_close. The link
// mode of the screen's controller record picks the serial port (0) or TCP (1).
//
// Waits (acknowledgement polls, connect, the pause after a TCP write, the
// senders' own pauses) run a local event loop, so the user interface stays
// live and another command can start meanwhile. One transfer holds the link
// at a time (link_hold): every command that talks to the controller takes the
// hold before it opens the link and keeps it to its end, and a command that
// finds the link held shows text_busy() and sends nothing. link_busy refuses
// a second serial exchange, and opening or closing while a serial frame
// waits.
#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "link/frames.h"

class QIODevice;
class QSerialPort;
class QTcpSocket;
class QUdpSocket;
struct control_card_struct;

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
};

// The second panel of the main window's status bar.
class LinkStatusPanel {
public:
    virtual ~LinkStatusPanel() = default;
    virtual void set_link_status(const QString& text) = 0;
};

// The link state the sending dialog owns: serial port, TCP and UDP clients,
// link_busy, and everything injected for tests.
class link_context {
public:
    link_context();
    ~link_context();
    link_context(const link_context&) = delete;
    link_context& operator=(const link_context&) = delete;

    QSerialPort* vcm1 = nullptr;
    QTcpSocket* idtcpclnt1 = nullptr;
    QUdpSocket* idpclnt1 = nullptr;
    int link_busy = 0;
    bool held = false;  // a command holds the link (link_hold)

    std::uint16_t tcp_port = ledlink::default_tcp_port;
    std::uint16_t udp_port = ledlink::default_udp_port;
    // Where "set_if" goes; null: the broadcast address of the adapter's subnet.
    QHostAddress set_if_target;
    link_timing timing;

    // The controller record of the current screen (default: the model's).
    std::function<control_card_struct*()> card;
    // The PC's adapters; empty when the list cannot be read.
    std::function<std::optional<QList<ledlink::adapter_entry>>()> adapters;
    // The serial ports present (beside them only terminal devices open).
    std::function<QList<serial_port_entry>()> serial_ports;

    LinkStatusPanel* status = nullptr;
    QString status_text;  // the last status text set

    // Set by a failed exchange since the link was opened; the close then
    // reports the failure instead of success.
    bool exchange_failed = false;
    // The last "set_if" sent (tests and diagnostics).
    QByteArray last_set_if;
    QHostAddress last_set_if_address;

    void set_status(const QString& text);
    // Discards the TCP client and makes a fresh one.
    void renew_tcp_client();
};

// The link held by one command from before it opens the link to its end
// (its last pause included). Taken only while no other command holds it and
// no serial frame waits; otherwise the busy message is shown and the command
// must send nothing.
class link_hold {
public:
    explicit link_hold(link_context& link);
    ~link_hold();
    link_hold(const link_hold&) = delete;
    link_hold& operator=(const link_hold&) = delete;
    explicit operator bool() const { return taken_; }

private:
    link_context& link_;
    bool taken_;
};

// A command holds the link or a serial frame waits for its answer.
bool link_in_use(const link_context& link);

// The context the sending dialog registered (the one every sender uses).
link_context* current_link();
void set_current_link(link_context* context);
// The controller record of the model's current screen, or null.
control_card_struct* current_control_card();

// Results of link_send: 1 sent, 0 failed, 2 refused while a serial frame waits.
int link_open(link_context& dialog);
int link_send(link_context& dialog, const std::uint8_t* buffer, int length);
int link_send(link_context& dialog, const QByteArray& frame);
int link_close(link_context& dialog);

int serial_open(link_context& dialog, control_card_struct& card);
// Closes the dialog's serial port and opens the port of that name (listed,
// or a terminal device: link/serial_port_names.h) with 8N1, no flow control,
// modem lines off, at baud, or at the baud rate last set when baud is 0;
// false when the name is refused or the port does not open.
bool open_listed_port(link_context& dialog, const QString& name, int baud);
int network_open(link_context& dialog, control_card_struct& card);
void direct_link_setup(link_context& dialog, control_card_struct& card);
int serial_send(link_context& dialog, const std::uint8_t* buffer, int length);
int network_send(link_context& dialog, const std::uint8_t* buffer, int length);
int serial_close(link_context& dialog);
int network_close(link_context& dialog);

// Runs the event loop for ms milliseconds.
void link_sleep(int ms);
// Runs the event loop until new bytes arrive on the device (true) or ms have
// passed; bytes already buffered do not end the wait.
bool link_wait_for_input(QIODevice* device, int ms);
// Runs the event loop until the socket reaches the state, drops the
// connection, or ms have passed; true when it is in the state.
bool link_wait_for_state(QTcpSocket* socket, QAbstractSocket::SocketState wanted, int ms);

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

// Default providers.
std::optional<QList<adapter_entry>> system_adapters();
QList<serial_port_entry> system_serial_ports();
// The number in a port name ("COM3" -> 3), 0 without one.
int port_number(const QString& name);
}  // namespace ledlink
