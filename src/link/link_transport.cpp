/*
 * Carries a transfer's frames over a serial port or a TCP connection and waits for each frame's
 * answer. link_open, link_send and link_close pick the serial or network path from the
 * destination's mode, and a job calls them in that order through one link_session. The session
 * creates its port and sockets on first use and deletes them in its destructor. Each send first
 * checks for a stop and, when one is asked, returns link_stopped without sending and marks the
 * session withheld. A failed send marks exchange_failed, and link_close turns these flags into the
 * final status text.
 */
#include "link/link_transport.h"

#include <QSerialPort>
#include <QTcpSocket>
#include <QUdpSocket>
#include <algorithm>
#include <cmath>

#include "link/transfer_runner.h"

using namespace ledlink;
using clock_type = std::chrono::steady_clock;

link_timing link_timing::scaled(double factor) const {
    // Waits of zero or less stay as they are, and a positive wait never drops to 0. For example,
    // 20 ms scaled by 0.01 gives 0.2, which rounds to 0 and is then raised to 1. Counts such as
    // ack_polls and attempts are not scaled.
    auto s = [factor](int ms) { return ms <= 0 ? ms : std::max(1, int(std::lround(ms * factor))); };
    link_timing t = *this;
    t.ack_wait_ms = s(ack_wait_ms);
    t.connect_timeout_ms = s(connect_timeout_ms);
    t.tcp_reply_wait_ms = s(tcp_reply_wait_ms);
    t.disconnect_timeout_ms = s(disconnect_timeout_ms);
    t.before_blocks_ms = s(before_blocks_ms);
    t.after_blocks_ms = s(after_blocks_ms);
    t.after_close_ms = s(after_close_ms);
    t.relay_connect_timeout_ms = s(relay_connect_timeout_ms);
    t.relay_reply_wait_ms = s(relay_reply_wait_ms);
    t.after_scan_block_ms = s(after_scan_block_ms);
    return t;
}

int link_timing::stop_wait_ms() const {
    // The longest single wait a send can be in, plus the close. With 5 polls of 100 ms, a 3000 ms
    // connect, a 2000 ms reply wait and a 1000 ms disconnect, this gives 4000.
    return std::max({ack_polls * ack_wait_ms, connect_timeout_ms, tcp_reply_wait_ms}) + disconnect_timeout_ms;
}

// ---------------------------------------------------------------------------

namespace {

// Whole milliseconds still to go, rounded up: a wait asked for them never
// ends before the deadline.
int ms_until(clock_type::time_point deadline) {
    const auto left = deadline - clock_type::now();
    if (left <= clock_type::duration::zero()) return 0;
    // For example, 0.2 ms left gives 1, not 0.
    return int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

bool device_failed(QIODevice& device) {
    if (!device.isOpen()) return true;
    if (auto* socket = qobject_cast<QAbstractSocket*>(&device))
        return socket->state() != QAbstractSocket::ConnectedState;
    if (auto* port = qobject_cast<QSerialPort*>(&device))
        return port->error() != QSerialPort::NoError && port->error() != QSerialPort::TimeoutError;
    return false;
}

// Closes a connection after handing over what is still to be written.
void drop_connection(link_session& s) {
    QTcpSocket& t = s.idtcpclnt1();
    // Unread answers are discarded before closing.
    if (t.bytesAvailable() > 0) t.readAll();
    if (t.state() == QAbstractSocket::UnconnectedState) return;
    t.disconnectFromHost();
    // disconnectFromHost lets pending writes finish; if that takes longer than
    // disconnect_timeout_ms, the socket is aborted.
    if (t.state() != QAbstractSocket::UnconnectedState && !t.waitForDisconnected(s.timing.disconnect_timeout_ms))
        t.abort();
}

QString close_status(const link_session& s) {
    // A failure takes precedence over a stop, and a stop over success.
    if (s.exchange_failed) return s.texts.failed;
    return s.withheld ? s.texts.stopped : s.texts.setup_successfully;
}

}  // namespace

bool wait_for_input(QIODevice& device, int ms) {
    const auto deadline = clock_type::now() + std::chrono::milliseconds(std::max(ms, 0));
    // waitForReadyRead can return false before the deadline, so the loop tries again with the time
    // left unless the device has failed. An ms of zero or less returns false at once.
    for (int left = ms_until(deadline); left > 0; left = ms_until(deadline)) {
        if (device.waitForReadyRead(left)) return true;
        if (device_failed(device)) return false;
    }
    return false;
}

bool open_serial_device(QSerialPort& port, const QString& device, int baud) {
    // Closing first lets the same object switch devices. An empty device name fails with the port
    // left closed.
    port.close();
    if (device.isEmpty()) return false;
    port.setPortName(device);
    // A baud of zero or less keeps the rate already set.
    if (baud > 0) port.setBaudRate(baud);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    if (!port.open(QIODevice::ReadWrite)) return false;
    // A pseudo-terminal or an adapter without modem lines refuses these;
    // the port is usable all the same.
    port.setDataTerminalReady(false);
    // Their results are ignored, and clearError drops any error they leave, so device_failed does
    // not treat the port as failed.
    port.setRequestToSend(false);
    port.clearError();
    return true;
}

// ---------------------------------------------------------------------------

link_session::link_session(const link_destination& d, const link_timing& t, transfer_channel& c, session_sinks s,
                           const link_texts& x)
    : destination(d), timing(t), texts(x), channel(c), sinks(std::move(s)) {}

// Each member stays null until its accessor first creates it.
link_session::~link_session() {
    // A transfer leaves nothing open behind it: not the port (nor its lock
    // file), not the connection.
    if (port_) port_->close();
    delete port_;
    if (tcp_) tcp_->abort();
    delete tcp_;
    delete udp_;
}

QSerialPort& link_session::vcm1() {
    if (!port_) {
        port_ = new QSerialPort;
        // The baud is set at creation; open_serial_device sets it again when the port opens.
        port_->setBaudRate(destination.baud);
    }
    return *port_;
}

QTcpSocket& link_session::idtcpclnt1() {
    if (!tcp_) tcp_ = new QTcpSocket;
    return *tcp_;
}

QUdpSocket& link_session::idpclnt1() {
    if (!udp_) udp_ = new QUdpSocket;
    return *udp_;
}

bool link_session::serial_open_now() const { return port_ && port_->isOpen(); }
bool link_session::connected_now() const { return tcp_ && tcp_->state() == QAbstractSocket::ConnectedState; }

bool link_session::stopping() const { return channel.stop_requested(); }

bool link_session::pause(int ms) {
    // A zero wait still reports whether a stop was asked, but it is neither passed to pause_taken
    // nor slept.
    if (ms <= 0) return !stopping();
    if (sinks.pause_taken) sinks.pause_taken(ms);
    return channel.sleep_until(clock_type::now() + std::chrono::milliseconds(ms));
}

void link_session::post(std::function<void()> call) { channel.post(std::move(call)); }

void link_session::status(const QString& text) {
    if (sinks.status) sinks.status(text);
}

void link_session::notice(const QString& text) {
    if (sinks.notice) sinks.notice(text);
}

// ---------------------------------------------------------------------------
// Serial

namespace {

int serial_open(link_session& s) {
    // The status names the port as the record spells it, not its device path.
    if (!open_serial_device(s.vcm1(), s.destination.port_device, s.destination.baud)) {
        s.status(s.texts.unable_to_open + s.destination.port_name);
        return 0;
    }
    return 1;
}

int serial_send(link_session& s, const std::uint8_t* buffer, int length) {
    if (s.stopping()) {
        s.withheld = true;
        return link_stopped;
    }
    QSerialPort& port = s.vcm1();
    bool accepted = false;
    // Sends the same frame up to attempts times, ending early once it is accepted or when the port
    // closes.
    for (int attempt = 0; attempt < s.timing.attempts && !accepted && port.isOpen(); ++attempt) {
        // The frame in flight has had its answer's wait; no second attempt
        // goes out after a stop.
        if (attempt > 0 && s.stopping()) {
            s.withheld = true;
            break;
        }
        // What the driver holds counts as pending too, not only what has
        // reached the port's buffer: a stale answer must not accept this frame.
        port.waitForReadyRead(0);
        port.clearError();
        port.read(8192);
        port.write(reinterpret_cast<const char*>(buffer), length);
        port.flush();

        int level = 0;
        for (int poll = 0; poll < s.timing.ack_polls && port.isOpen(); ++poll) {
            const QByteArray got = port.read(8192);
            // Answer bytes are reduced to the highest value read. A 3 ends polling at once, a 2
            // accepts after one more wait for bytes, and anything lower keeps polling until
            // ack_polls runs out. For example, 01 and then 02 arriving on the next poll accepts on
            // that poll.
            for (char c : got) level = std::max(level, int(std::uint8_t(c)));
            if (level == 3) break;
            if (port.bytesAvailable() == 0) wait_for_input(port, s.timing.ack_wait_ms);
            if (level >= 2) break;
        }
        accepted = level >= 2;
    }
    if (accepted) return 1;
    // A stop between attempts returns link_stopped without the failure notice.
    if (s.withheld) return link_stopped;
    s.notice(s.texts.send_failure);
    return 0;
}

int serial_close(link_session& s) {
    s.vcm1().close();
    // Closing always returns 1; the outcome is carried in the status text.
    s.status(close_status(s));
    return 1;
}

// Network

void direct_link_setup(link_session& s) {
    const link_destination& d = s.destination;
    // Sent once per open, before the TCP connect, to the planned broadcast address or the
    // context's target.
    s.idpclnt1().writeDatagram(d.set_if, d.set_if_target, d.udp_port);
}

int network_open(link_session& s) {
    s.status(s.texts.establish);
    const QString& host = s.destination.host;
    QTcpSocket& t = s.idtcpclnt1();
    if (t.state() == QAbstractSocket::ConnectedState) {
        // An open connection to the same host and port is reused; peerName is compared with the
        // host text as given.
        if (t.peerName() == host && t.peerPort() == s.destination.tcp_port) return 1;
        drop_connection(s);
    }
    if (t.state() != QAbstractSocket::UnconnectedState) t.abort();

    t.connectToHost(host, s.destination.tcp_port);
    const bool connected = t.waitForConnected(s.timing.connect_timeout_ms);
    const QString head = s.texts.connected + QStringLiteral("(IP %1)").arg(host);
    if (!connected) {
        t.abort();
        s.status(head + s.texts.failed);
        return 0;
    }
    s.status(head + s.texts.successfully);
    return t.state() == QAbstractSocket::ConnectedState ? 1 : 0;
}

int network_send(link_session& s, const std::uint8_t* buffer, int length) {
    if (s.stopping()) {
        s.withheld = true;
        return link_stopped;
    }
    QTcpSocket& t = s.idtcpclnt1();
    if (t.state() != QAbstractSocket::ConnectedState) return 0;
    // A short write counts as a failure.
    if (t.write(reinterpret_cast<const char*>(buffer), length) != length) return 0;
    // The frame leaves before its wait starts.
    while (t.bytesToWrite() > 0 && t.state() == QAbstractSocket::ConnectedState)
        if (!t.waitForBytesWritten(s.timing.connect_timeout_ms)) break;
    // The reply's bytes are neither read nor checked here. The wait gives the controller time to
    // answer or drop the connection, and drop_connection later discards whatever arrived.
    wait_for_input(t, s.timing.tcp_reply_wait_ms);
    // A connection the controller dropped has not taken the frame.
    if (t.state() != QAbstractSocket::ConnectedState || t.bytesToWrite() > 0) return 0;
    return 1;
}

int network_close(link_session& s) {
    if (s.connected_now()) drop_connection(s);
    s.status(close_status(s));
    return 1;
}

}  // namespace

// ---------------------------------------------------------------------------

int link_open(link_session& s) {
    const int mode = s.destination.mode;
    // Any other mode fails without marking the exchange as failed.
    if (mode != 0 && mode != 1) return 0;
    if (s.stopping()) {
        s.withheld = true;
        return link_stopped;
    }
    // Reset on each open so that the close status reflects only this exchange.
    s.exchange_failed = false;
    if (mode == 0) return serial_open(s);
    // set_if is non-empty only when fix_destination planned a direct link.
    if (!s.destination.set_if.isEmpty()) direct_link_setup(s);
    return network_open(s);
}

int link_send(link_session& s, const std::uint8_t* buffer, int length) {
    int r = 0;
    if (s.destination.mode == 0)
        r = serial_send(s, buffer, length);
    else if (s.destination.mode == 1)
        r = network_send(s, buffer, length);
    else
        return 0;
    // link_stopped does not count as a failure, so the close then reports a stop.
    if (r == 0) s.exchange_failed = true;
    return r;
}

int link_send(link_session& s, const QByteArray& frame) {
    return link_send(s, reinterpret_cast<const std::uint8_t*>(frame.constData()), int(frame.size()));
}

int link_close(link_session& s) {
    if (s.destination.mode == 0) return serial_close(s);
    if (s.destination.mode == 1) return network_close(s);
    // An unknown mode returns 0.
    return 0;
}
