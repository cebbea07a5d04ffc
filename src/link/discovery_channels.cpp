#include "link/discovery_channels.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSerialPort>
#include <QUdpSocket>
#include <algorithm>

#include "link/link_transport.h"
#include "model/controller_description.h"
#include "model/effects_colours.h"
#include "model/services.h"

namespace discovery {

namespace {

void let_events_run() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Port names in the order the system lists them: by their text, the number
// in them counted as a number ("COM2" before "COM10").
QList<serial_port_entry> sorted_ports(QList<serial_port_entry> ports) {
    auto key = [](const QString& name) {
        int d = 0;
        while (d < name.size() && !name[d].isDigit()) ++d;
        return std::make_pair(name.left(d), name.mid(d).toLongLong());
    };
    std::stable_sort(ports.begin(), ports.end(),
                     [&](const serial_port_entry& a, const serial_port_entry& b) { return key(a.name) < key(b.name); });
    return ports;
}

// One attempt on an open port: query, then poll until a whole frame is in or
// the budget is spent.
QByteArray query_port(QSerialPort* port, const discovery_timing& t) {
    port->readAll();  // what an earlier attempt left behind is not this answer
    const QByteArray query = ledlink::make_frame(ledlink::cmd_query_info, std::uint8_t(0));
    port->write(query);
    port->flush();
    link_sleep(t.query_pause_ms);
    if (port->bytesAvailable() == 0) link_wait_for_input(port, t.first_char_wait_ms);

    QByteArray received;
    for (int budget = t.poll_budget; budget > 0;) {
        link_sleep(t.poll_ms);
        const QByteArray got = port->read(receive_buffer_size - received.size());
        received += got;
        budget -= got.isEmpty() ? 5 : 1;
        if (find_identity_frame(received) || received.size() >= receive_buffer_size) break;
    }
    return received;
}

}  // namespace

type_name_lookup led_ctl_type_names() {
    return [](int id) { return ledctl::controller_description().type_name_for_id(id, QString()); };
}

QString text_searching_port() {
    return language_text_or(QStringLiteral("Text"), QStringLiteral("Search"), QStringLiteral("Search :  "),
                            QStringLiteral("查找串口: "));
}

QString text_searching_network() {
    if (!has_language_file()) return QStringLiteral("搜索:网络");
    return language_text(QStringLiteral("Text"), QStringLiteral("Search"), QStringLiteral("Search :  ")) +
           language_text(QStringLiteral("Text"), QStringLiteral("Network"), QStringLiteral("Network"));
}

void serial_discover(link_context& link, discovery_sink& sink, const discovery_setup& setup) {
    const link_hold hold(link);
    if (!hold) return;
    const type_name_lookup types = setup.types ? setup.types : led_ctl_type_names();
    const QList<serial_port_entry> ports =
        sorted_ports(link.serial_ports ? link.serial_ports() : ledlink::system_serial_ports());
    QSerialPort* port = link.vcm1;
    for (const serial_port_entry& entry : ports) {
        let_events_run();
        if (!open_listed_port(link, entry.name, 0)) {
            sink.set_search_status(ledlink::text_unable_to_open() + entry.name);
            continue;
        }
        sink.set_search_status(text_searching_port() + entry.name);
        let_events_run();
        for (int attempt = 0; attempt < setup.timing.attempts && port->isOpen(); ++attempt) {
            const QByteArray received = query_port(port, setup.timing);
            const std::optional<int> start = find_identity_frame(received);
            if (!start) continue;
            log_message(LOG_BLUE, QStringLiteral("start: %1").arg(*start));
            if (!frame_check_ok(received, *start)) continue;
            const controller_identity id = read_identity_frame(received, *start);
            sink.add_search_row(make_row(id, serial_row, types(id.type_id), entry.name, setup.texts));
            break;
        }
        port->close();
    }
}

QString discovery_address(const QList<ledlink::adapter_entry>& adapters) {
    for (int type : {6, 71})
        for (const ledlink::adapter_entry& a : adapters)
            if (a.type == type && ledlink::parse_ipv4(a.address).value_or(0) != 0) return a.address;
    return QString();
}

QHostAddress broadcast_discovery(QUdpSocket& client, const QString& pc_address, const QHostAddress& target,
                                 quint16 port) {
    const QHostAddress to = target.isNull() ? QHostAddress(discovery_broadcast_text(pc_address)) : target;
    if (pc_address.isEmpty() || to.isNull()) return QHostAddress();
    if (client.writeDatagram(make_discovery_request(pc_address), to, port) != request_size) return QHostAddress();
    return to;
}

discovery_listener::discovery_listener(QObject* parent) : QObject(parent) {}

discovery_listener::~discovery_listener() { stop(); }

bool discovery_listener::start(const QHostAddress& address, quint16 port) {
    stop();
    socket_ = new QUdpSocket(this);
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
    socket_->deleteLater();
    socket_ = nullptr;
}

bool discovery_listener::listening() const { return socket_ && socket_->state() == QAbstractSocket::BoundState; }

quint16 discovery_listener::port() const { return socket_ ? socket_->localPort() : 0; }

void discovery_listener::read_pending() {
    QUdpSocket* s = socket_;
    while (s && s->hasPendingDatagrams()) {
        QByteArray d(qMax<qint64>(0, s->pendingDatagramSize()), '\0');
        QHostAddress from;
        const qint64 n = s->readDatagram(d.data(), d.size(), &from);
        if (n < 0) break;
        d.truncate(n);
        bool mapped = false;
        const quint32 v4 = from.toIPv4Address(&mapped);
        emit datagram_received(d, mapped ? QHostAddress(v4).toString() : from.toString());
        s = socket_;  // a receiver may have stopped the listener
    }
}

int read_controller_info(link_context& link, QByteArray& buffer, const discovery_timing& timing) {
    if (buffer.size() < receive_buffer_size) buffer.resize(receive_buffer_size, '\0');
    const link_hold hold(link);
    if (!hold) return -1;
    if (link_open(link) != 1) {
        message_box(ledlink::text_send_failure());
        return 0;
    }
    QSerialPort* port = link.vcm1;
    int count = 0;
    if (port->isOpen()) {
        port->readAll();
        port->write(ledlink::make_frame(ledlink::cmd_read_version, std::uint8_t(0)));
        port->flush();
        link_sleep(timing.query_pause_ms);
        // A reply that arrives in pieces is read until it is whole.
        auto complete = [&] {
            for (int p = 0; p + program_info_frame <= count; ++p)
                if (std::uint8_t(buffer[p]) == 0x55 && std::uint8_t(buffer[p + 1]) == 0xAA) return true;
            return false;
        };
        for (int round = 0; round < timing.read_info_rounds && port->isOpen(); ++round) {
            link_sleep(timing.poll_ms);
            if (port->bytesAvailable() == 0) link_wait_for_input(port, timing.first_char_wait_ms);
            let_events_run();
            const QByteArray got = port->read(receive_buffer_size - count);
            buffer.replace(count, got.size(), got);
            count += int(got.size());
            if (complete() || count >= receive_buffer_size) break;
        }
    }
    if (link_close(link) != 1) message_box(ledlink::text_send_failure());
    return count;
}

}  // namespace discovery
