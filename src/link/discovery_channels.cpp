/*
 * Runs controller discovery and the program read-back over the link. serial_discover lists and
 * sorts the ports on the calling thread, then hands a job to the link's transfer thread. There,
 * query_port and write_query probe each port in turn, and every status text or found row is posted
 * back to the sink. On the network side, broadcast_discovery sends the request from a socket the
 * caller owns, and a discovery_listener bound to the reply port emits each datagram for the caller
 * to turn into a row. read_controller_info shares a reply buffer between its job's run, which
 * fills it, and done, which hands it on.
 */
#include "link/discovery_channels.h"

#include <QSerialPort>
#include <QUdpSocket>
#include <algorithm>

#include "link/link_context.h"
#include "link/serial_port_names.h"
#include "model/controller_description.h"
#include "model/effects_colours.h"
#include "model/services.h"

namespace discovery {

namespace {

// Port names in the order the system lists them: by their text, the number
// in them counted as a number ("COM2" before "COM10").
QList<serial_port_entry> sorted_ports(QList<serial_port_entry> ports) {
    // Splits a name into its leading non-digits and the number after them: "COM10" gives ("COM",
    // 10). A tail that is not all digits counts as 0.
    auto key = [](const QString& name) {
        int d = 0;
        while (d < name.size() && !name[d].isDigit()) ++d;
        return std::make_pair(name.left(d), name.mid(d).toLongLong());
    };
    // The sort is stable, so names with equal keys, such as "COM2" and "COM02", keep the order
    // they were listed in.
    std::stable_sort(ports.begin(), ports.end(),
                     [&](const serial_port_entry& a, const serial_port_entry& b) { return key(a.name) < key(b.name); });
    return ports;
}

// What reached the driver meanwhile, into the port's buffer.
void take_in(QSerialPort& port) { port.waitForReadyRead(0); }

// Writes a query frame, dropping what an earlier exchange left behind (it is
// not this answer), then pauses.
void write_query(link_session& s, QSerialPort& port, const QByteArray& query, const discovery_timing& t) {
    // Bytes left over from an earlier exchange are pulled in and dropped, so they cannot be taken
    // for this answer.
    take_in(port);
    port.readAll();
    port.write(query);
    port.flush();
    // The write is waited for only while bytes remain, and for at most the pause plus one poll.
    if (port.bytesToWrite() > 0) port.waitForBytesWritten(t.query_pause_ms + t.poll_ms);
    s.pause(t.query_pause_ms);
}

// One attempt on an open port: query, then poll until a whole frame is in or
// the budget is spent.
QByteArray query_port(link_session& s, QSerialPort& port, const discovery_timing& t) {
    write_query(s, port, ledlink::make_frame(ledlink::cmd_query_info, std::uint8_t(0)), t);
    take_in(port);
    // A silent port gets a short wait for its first byte before polling starts.
    if (port.bytesAvailable() == 0) wait_for_input(port, t.first_char_wait_ms);
    QByteArray received;
    // With the defaults a silent poll costs 5, so four silent polls, or up to twenty polls that
    // bring bytes, end an attempt.
    for (int budget = t.poll_budget; budget > 0 && !s.stopping();) {
        s.pause(t.poll_ms);
        take_in(port);
        // Reading at most the space left keeps received within receive_buffer_size.
        const QByteArray got = port.read(receive_buffer_size - received.size());
        received += got;
        budget -= got.isEmpty() ? 5 : 1;
        // The loop stops once a whole frame is in (its check byte not yet tested) or once the
        // buffer is full.
        if (find_identity_frame(received) || received.size() >= receive_buffer_size) break;
    }
    return received;
}

}  // namespace

type_name_lookup led_ctl_type_names() {
    // A description is built for each lookup, and an id it does not list gives an empty name.
    return [](int id) { return ledctl::controller_description().type_name_for_id(id, QString()); };
}

QString text_searching_port() {
    return language_text_or(QStringLiteral("Text"), QStringLiteral("Search"), QStringLiteral("Search :  "),
                            QStringLiteral("查找串口: "));
}

QString text_searching_network() {
    // Without a language file this is the single built-in text; with one, two entries are joined.
    if (!has_language_file()) return QStringLiteral("搜索:网络");
    return language_text(QStringLiteral("Text"), QStringLiteral("Search"), QStringLiteral("Search :  ")) +
           language_text(QStringLiteral("Text"), QStringLiteral("Network"), QStringLiteral("Network"));
}

void serial_discover(link_hold hold, discovery_sink& sink, const discovery_setup& setup, std::function<void()> done) {
    link_context* link = hold.link();
    // Without a link, nothing is probed and done runs at once.
    if (!link) {
        if (done) done();
        return;
    }
    const type_name_lookup types = setup.types ? setup.types : led_ctl_type_names();
    const QList<serial_port_entry> listed = link->serial_ports ? link->serial_ports() : ledlink::system_serial_ports();
    QList<serial_port_entry> ports;
    // Sorting, and resolving each name's device from the full list, happen here, so the job only
    // captures plain values.
    for (const serial_port_entry& entry : sorted_ports(listed))
        ports.append({entry.name, ledlink::serial_port_device(entry.name, listed)});
    const int baud = link->serial_baud;
    // The sink is captured by pointer, so it must outlive the calls the job posts.
    discovery_sink* to = &sink;
    link_job job;
    job.run = [=](link_session& s) {
        QSerialPort& port = s.vcm1();
        port.setBaudRate(baud);
        for (const serial_port_entry& entry : ports) {
            if (s.stopping()) break;
            // A port that will not open gets a status text and is skipped, and probing goes on
            // with the next one.
            if (!open_serial_device(port, entry.location, 0)) {
                s.post([to, name = entry.name] { to->set_search_status(ledlink::text_unable_to_open() + name); });
                continue;
            }
            s.post([to, name = entry.name] { to->set_search_status(text_searching_port() + name); });
            for (int attempt = 0; attempt < setup.timing.attempts && port.isOpen() && !s.stopping(); ++attempt) {
                const QByteArray received = query_port(s, port, setup.timing);
                const std::optional<int> start = find_identity_frame(received);
                if (!start) continue;
                // The start is logged before the check, so a frame with a wrong check byte is
                // logged too, and the next attempt follows.
                s.post([at = *start] { log_message(LOG_BLUE, QStringLiteral("start: %1").arg(at)); });
                if (!frame_check_ok(received, *start)) continue;
                const controller_identity id = read_identity_frame(received, *start);
                // Type names are looked up on the window's side, where the
                // description file is read.
                s.post([to, id, types, name = entry.name, texts = setup.texts] {
                    to->add_search_row(make_row(id, serial_row, types(id.type_id), name, texts));
                });
                // The first valid answer ends the attempts on this port, so each port yields at
                // most one row.
                break;
            }
            port.close();
        }
    };
    // done ignores how the transfer ended.
    job.done = [done](const transfer_end&) {
        if (done) done();
    };
    start_transfer(std::move(hold), std::move(job));
}

QString discovery_address(const QList<ledlink::adapter_entry>& adapters) {
    // The outer loop goes by type, so any adapter of the first type wins over one of the second,
    // wherever it is listed. An address that does not parse, or parses to zero, is passed over.
    for (int type : {6, 71})
        for (const ledlink::adapter_entry& a : adapters)
            if (a.type == type && ledlink::parse_ipv4(a.address).value_or(0) != 0) return a.address;
    return QString();
}

QHostAddress broadcast_discovery(QUdpSocket& client, const QString& pc_address, const QHostAddress& target,
                                 quint16 port) {
    // A target that is not null is used as given. Otherwise the ".255" text is used, which is null
    // when pc_address has fewer than three dots.
    const QHostAddress to = target.isNull() ? QHostAddress(discovery_broadcast_text(pc_address)) : target;
    if (pc_address.isEmpty() || to.isNull()) return QHostAddress();
    // A short write, or -1, counts as not sent.
    if (client.writeDatagram(make_discovery_request(pc_address), to, port) != request_size) return QHostAddress();
    return to;
}

discovery_listener::discovery_listener(QObject* parent) : QObject(parent) {}

discovery_listener::~discovery_listener() { stop(); }

bool discovery_listener::start(const QHostAddress& address, quint16 port) {
    // A listener started twice drops its first socket before binding again.
    stop();
    socket_ = new QUdpSocket(this);
    // ShareAddress with ReuseAddressHint lets other sockets bind the same port.
    if (!socket_->bind(address, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        stop();
        return false;
    }
    connect(socket_, &QUdpSocket::readyRead, this, &discovery_listener::read_pending);
    return true;
}

void discovery_listener::stop() {
    if (!socket_) return;
    socket_->close();
    // deleteLater keeps the socket alive while its readyRead call into read_pending is still
    // running, for when a receiver of datagram_received calls stop.
    socket_->deleteLater();
    socket_ = nullptr;
}

bool discovery_listener::listening() const { return socket_ && socket_->state() == QAbstractSocket::BoundState; }

quint16 discovery_listener::port() const { return socket_ ? socket_->localPort() : 0; }

void discovery_listener::read_pending() {
    QUdpSocket* s = socket_;
    while (s && s->hasPendingDatagrams()) {
        // qMax turns a pending size of -1 into an empty buffer.
        QByteArray d(qMax<qint64>(0, s->pendingDatagramSize()), '\0');
        QHostAddress from;
        const qint64 n = s->readDatagram(d.data(), d.size(), &from);
        if (n < 0) break;
        d.truncate(n);
        bool mapped = false;
        // An IPv4-mapped IPv6 sender is shown as dotted IPv4.
        const quint32 v4 = from.toIPv4Address(&mapped);
        emit datagram_received(d, mapped ? QHostAddress(v4).toString() : from.toString());
        s = socket_;  // a receiver may have stopped the listener
    }
}

void read_controller_info(link_context& link, const discovery_timing& timing,
                          std::function<void(const QByteArray& buffer, int count)> done) {
    link_hold hold(link);
    if (!hold) {
        // When another command holds the link, the zeroed buffer and -1 are given at once and no
        // job starts.
        if (done) done(QByteArray(receive_buffer_size, '\0'), -1);
        return;
    }
    struct reply {
        QByteArray buffer = QByteArray(receive_buffer_size, '\0');
        int count = 0;
    };
    // The reply is shared so that the job's run, on the transfer thread, can fill it and done can
    // hand it on afterwards.
    auto got = std::make_shared<reply>();
    link_job job;
    job.run = [timing, got](link_session& s) {
        // A failed open leaves count at 0.
        if (link_open(s) != 1) {
            s.notice(s.texts.send_failure);
            return;
        }
        QByteArray& buffer = got->buffer;
        int& count = got->count;
        // Only a serial link is read; on any other, the link is opened and closed and count stays
        // 0.
        if (s.serial_open_now()) {
            QSerialPort& port = s.vcm1();
            write_query(s, port, ledlink::make_frame(ledlink::cmd_read_version, std::uint8_t(0)), timing);
            // A reply that arrives in pieces is read until it is whole.
            auto complete = [&] {
                // This is the same test as in program_info_lines: a 55 AA with 135 bytes behind
                // it.
                for (int p = 0; p + program_info_frame <= count; ++p)
                    if (std::uint8_t(buffer[p]) == 0x55 && std::uint8_t(buffer[p + 1]) == 0xAA) return true;
                return false;
            };
            for (int round = 0; round < timing.read_info_rounds && port.isOpen() && !s.stopping(); ++round) {
                s.pause(timing.poll_ms);
                take_in(port);
                if (port.bytesAvailable() == 0) wait_for_input(port, timing.first_char_wait_ms);
                const QByteArray bytes = port.read(receive_buffer_size - count);
                // Bytes are written at count, and because the read was bounded, count never passes
                // the buffer size.
                buffer.replace(count, bytes.size(), bytes);
                count += int(bytes.size());
                if (complete() || count >= receive_buffer_size) break;
            }
        }
        // A failed close shows the message, but done still gets the bytes read.
        if (link_close(s) != 1) s.notice(s.texts.send_failure);
    };
    job.done = [got, done](const transfer_end&) {
        if (done) done(got->buffer, got->count);
    };
    start_transfer(std::move(hold), std::move(job));
}

}  // namespace discovery
