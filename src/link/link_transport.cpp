#include "link/link_transport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkInterface>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <cmath>

#include "link/serial_port_names.h"
#include "model/Struct.h"
#include "model/services.h"

namespace ledlink {

namespace {
QString text(const char* key, const char* english, const char* chinese, bool bang = false) {
    if (!has_language_file()) return QString::fromUtf8(chinese);
    QString t = language_text(QStringLiteral("Text"), QString::fromLatin1(key), QString::fromLatin1(english));
    if (bang) t += QLatin1Char('!');
    return t;
}
}  // namespace

QString text_unable_to_open() { return text("UnableToOpenSerialPort", "Unable To Open Serial Port :  ", "无法打开: "); }
QString text_establish() {
    return text("EstablishCommunication", "Establish the communication of the Screen...", "正在与控制卡建立通讯...");
}
QString text_connected() { return text("ConnectedToScreen ", "Connected to the screen ", "连接到显示屏"); }
QString text_successfully() { return text("Successfully", "Successfully", "成功!", true); }
QString text_failed() { return text("Failed", "Failed", "失败!", true); }
QString text_setup_successfully() { return text("SetupSuccessfully", "Setup successfully", "发送成功!", true); }
QString text_send_failure() { return text("SendFailure", "Send failure!", "通信错误,请检查串口连接!"); }
QString text_busy() { return QStringLiteral("正在通信中,请稍候..."); }
QString text_busy_closing() { return QStringLiteral("正在通信中,请稍后再退出"); }

std::optional<QList<adapter_entry>> system_adapters() {
    QList<adapter_entry> list;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& itf : interfaces) {
        adapter_entry a;
        switch (itf.type()) {
        case QNetworkInterface::Ethernet:
            a.type = 6;
            break;
        case QNetworkInterface::Wifi:
            a.type = 71;
            break;
        default:
            a.type = 0;
            break;
        }
        a.address = QStringLiteral("0.0.0.0");
        a.mask = QStringLiteral("0.0.0.0");
        for (const QNetworkAddressEntry& e : itf.addressEntries()) {
            if (e.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
            a.address = e.ip().toString();
            a.mask = e.netmask().toString();
            break;
        }
        list.append(a);
    }
    return list;
}

QList<serial_port_entry> system_serial_ports() {
    QList<serial_port_entry> list;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        list.append({info.portName(), info.systemLocation()});
    return list;
}

int port_number(const QString& name) {
    QString digits;
    for (QChar c : name) {
        if (c.isDigit())
            digits += c;
        else if (!digits.isEmpty())
            break;
    }
    return digits.toInt();
}

}  // namespace ledlink

using namespace ledlink;

// ---------------------------------------------------------------------------

link_timing link_timing::scaled(double factor) const {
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

namespace {
link_context* g_current = nullptr;

void let_events_run() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Closes a connection after handing over what is still to be written.
void drop_connection(link_context& d) {
    QTcpSocket* s = d.idtcpclnt1;
    if (s->bytesAvailable() > 0) s->readAll();
    if (s->state() == QAbstractSocket::UnconnectedState) return;
    s->disconnectFromHost();
    if (!link_wait_for_state(s, QAbstractSocket::UnconnectedState, d.timing.disconnect_timeout_ms)) s->abort();
}

bool busy_refused(link_context& d) {
    if (d.link_busy != 1) return false;
    message_box(text_busy());
    return true;
}

// A controller close by answers a frame within a fraction of a millisecond,
// less than one pass of the event loop costs: the first part of a wait for
// an answer (at most half of it, at most kDirectWaitMs) is spent on the port
// itself, the rest in the event loop so that the window stays live while a
// slow line answers.
constexpr int kDirectWaitMs = 5;

void wait_for_answer(QSerialPort* port, int ms) {
    const int direct = std::min(ms / 2, kDirectWaitMs);
    if (direct > 0 && port->waitForReadyRead(direct)) return;
    link_wait_for_input(port, ms - direct);
}
}  // namespace

// Runs the event loop until new bytes arrive or ms have passed. Bytes already
// buffered do not end the wait: the TCP path never reads what the controller
// answers, and the pause after each frame must not vanish once it has.
bool link_wait_for_input(QIODevice* device, int ms) {
    if (ms <= 0) return false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(device, &QIODevice::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(device, &QIODevice::aboutToClose, &loop, &QEventLoop::quit);
    bool arrived = false;
    QObject::connect(device, &QIODevice::readyRead, &loop, [&arrived] { arrived = true; });
    timer.start(ms);
    loop.exec();
    return arrived;
}

bool link_wait_for_state(QTcpSocket* socket, QAbstractSocket::SocketState wanted, int ms) {
    if (socket->state() == wanted) return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(socket, &QAbstractSocket::stateChanged, &loop, [&](QAbstractSocket::SocketState s) {
        if (s == wanted || s == QAbstractSocket::UnconnectedState) loop.quit();
    });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
    return socket->state() == wanted;
}

link_context::link_context() {
    vcm1 = new QSerialPort;
    vcm1->setBaudRate(57600);
    idtcpclnt1 = new QTcpSocket;
    idpclnt1 = new QUdpSocket;
    card = current_control_card;
}

link_context::~link_context() {
    if (g_current == this) g_current = nullptr;
    delete vcm1;
    idtcpclnt1->abort();
    delete idtcpclnt1;
    delete idpclnt1;
}

void link_context::set_status(const QString& text) {
    status_text = text;
    if (status) status->set_link_status(text);
}

void link_context::renew_tcp_client() {
    idtcpclnt1->abort();
    idtcpclnt1->deleteLater();
    idtcpclnt1 = new QTcpSocket;
}

link_hold::link_hold(link_context& link) : link_(link), taken_(!link_in_use(link)) {
    if (taken_)
        link_.held = true;
    else
        message_box(text_busy());
}

link_hold::~link_hold() {
    if (taken_) link_.held = false;
}

bool link_in_use(const link_context& link) { return link.held || link.link_busy == 1; }

link_context* current_link() { return g_current; }

control_card_struct* current_control_card() {
    screen_struct* screen = current_screen();
    if (!screen || !screen->play_list) return nullptr;
    return &screen->play_list->card;
}
void set_current_link(link_context* context) { g_current = context; }

void link_sleep(int ms) {
    if (ms <= 0) {
        let_events_run();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// ---------------------------------------------------------------------------

int link_open(link_context& dialog) {
    control_card_struct* card = dialog.card ? dialog.card() : nullptr;
    if (!card) return 0;
    if (card->Screen_Mode != 0 && card->Screen_Mode != 1) return 0;
    // Reopening would pull the port or the connection from under the frame
    // that is still waiting for its answer.
    if (busy_refused(dialog)) return 2;
    dialog.exchange_failed = false;
    if (card->Screen_Mode == 0) return serial_open(dialog, *card);
    if (card->Screen_Net_Mode == 0) direct_link_setup(dialog, *card);
    return network_open(dialog, *card);
}

int link_send(link_context& dialog, const std::uint8_t* buffer, int length) {
    control_card_struct* card = dialog.card ? dialog.card() : nullptr;
    if (!card) return 0;
    int r = 0;
    if (card->Screen_Mode == 0)
        r = serial_send(dialog, buffer, length);
    else if (card->Screen_Mode == 1)
        r = network_send(dialog, buffer, length);
    else
        return 0;
    if (r == 0) dialog.exchange_failed = true;
    return r;
}

int link_send(link_context& dialog, const QByteArray& frame) {
    return link_send(dialog, reinterpret_cast<const std::uint8_t*>(frame.constData()), int(frame.size()));
}

int link_close(link_context& dialog) {
    control_card_struct* card = dialog.card ? dialog.card() : nullptr;
    if (!card) return 0;
    if (card->Screen_Mode != 0 && card->Screen_Mode != 1) return 0;
    if (busy_refused(dialog)) return 2;
    return card->Screen_Mode == 0 ? serial_close(dialog) : network_close(dialog);
}

// ---------------------------------------------------------------------------
// Serial

bool open_listed_port(link_context& dialog, const QString& name, int baud) {
    QSerialPort* port = dialog.vcm1;
    port->close();
    // The name comes from a project file, the operator or a search row: only
    // a listed port or a terminal device is ever opened.
    const QString location =
        serial_port_device(name, dialog.serial_ports ? dialog.serial_ports() : system_serial_ports());
    if (location.isEmpty()) return false;
    port->setPortName(location);
    if (baud > 0) port->setBaudRate(baud);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite)) return false;
    // A pseudo-terminal or an adapter without modem lines refuses these;
    // the port is usable all the same.
    port->setDataTerminalReady(false);
    port->setRequestToSend(false);
    port->clearError();
    return true;
}

int serial_open(link_context& dialog, control_card_struct& card) {
    card.com_port_number = port_number(card.Screen_Com);
    if (!open_listed_port(dialog, card.Screen_Com, card.Screen_ComB == QLatin1String("9600") ? 9600 : 57600)) {
        dialog.set_status(text_unable_to_open() + card.Screen_Com);
        return 0;
    }
    return 1;
}

int serial_send(link_context& dialog, const std::uint8_t* buffer, int length) {
    if (dialog.link_busy == 1) {
        message_box(text_busy());
        return 2;
    }
    QSerialPort* port = dialog.vcm1;
    dialog.link_busy = 1;
    bool accepted = false;
    for (int attempt = 0; attempt < dialog.timing.attempts && !accepted && port->isOpen(); ++attempt) {
        // What the driver holds counts as pending too, not only what has
        // reached the port's buffer: a stale answer must not accept this frame.
        port->waitForReadyRead(0);
        port->clearError();
        port->read(8192);
        port->write(reinterpret_cast<const char*>(buffer), length);
        port->flush();

        int level = 0;
        for (int poll = 0; poll < dialog.timing.ack_polls && port->isOpen(); ++poll) {
            const QByteArray got = port->read(8192);
            for (char c : got) level = std::max(level, int(std::uint8_t(c)));
            if (level == 3) break;
            if (port->bytesAvailable() == 0) wait_for_answer(port, dialog.timing.ack_wait_ms);
            if (level >= 2) break;
        }
        accepted = level >= 2;
    }
    if (accepted) {
        dialog.link_busy = 0;
        return 1;
    }
    message_box(text_send_failure());
    dialog.link_busy = 0;
    return 0;
}

int serial_close(link_context& dialog) {
    dialog.vcm1->close();
    dialog.set_status(dialog.exchange_failed ? text_failed() : text_setup_successfully());
    return 1;
}

// ---------------------------------------------------------------------------
// Network

void direct_link_setup(link_context& dialog, control_card_struct& card) {
    const auto adapters = dialog.adapters ? dialog.adapters() : system_adapters();
    if (!adapters) message_box(QStringLiteral("获取系统网络信息失败"));
    const direct_link_plan plan = plan_direct_link(adapters ? *adapters : QList<adapter_entry>());
    if (!plan.valid) {
        message_box(QStringLiteral("IP地址或子网掩码错误!"));
        return;
    }
    card.direct_link_address() = plan.controller_address;
    const QByteArray datagram = make_set_if(plan.controller_address, plan.mask);
    const QHostAddress target = dialog.set_if_target.isNull() ? QHostAddress(plan.broadcast) : dialog.set_if_target;
    dialog.last_set_if = datagram;
    dialog.last_set_if_address = target;
    dialog.idpclnt1->writeDatagram(datagram, target, dialog.udp_port);
}

int network_open(link_context& dialog, control_card_struct& card) {
    dialog.set_status(text_establish());
    let_events_run();
    const QString host = card.Screen_Net_Mode == 0 ? card.direct_link_address() : card.Screen_IP;

    QTcpSocket* s = dialog.idtcpclnt1;
    if (s->state() == QAbstractSocket::ConnectedState) {
        if (s->peerName() == host && s->peerPort() == dialog.tcp_port) return 1;
        drop_connection(dialog);
    }
    if (dialog.idtcpclnt1->state() != QAbstractSocket::UnconnectedState) dialog.renew_tcp_client();
    s = dialog.idtcpclnt1;

    s->connectToHost(host, dialog.tcp_port);
    const bool connected = link_wait_for_state(s, QAbstractSocket::ConnectedState, dialog.timing.connect_timeout_ms);
    const QString head = text_connected() + QStringLiteral("(IP %1)").arg(host);
    if (!connected) {
        s->abort();
        dialog.set_status(head + text_failed());
        return 0;
    }
    dialog.set_status(head + text_successfully());
    return s->state() == QAbstractSocket::ConnectedState ? 1 : 0;
}

int network_send(link_context& dialog, const std::uint8_t* buffer, int length) {
    QTcpSocket* s = dialog.idtcpclnt1;
    if (s->state() != QAbstractSocket::ConnectedState) return 0;
    if (s->write(reinterpret_cast<const char*>(buffer), length) != length) return 0;
    s->flush();
    link_wait_for_input(s, dialog.timing.tcp_reply_wait_ms);
    // A connection the controller dropped has not taken the frame.
    if (s->state() != QAbstractSocket::ConnectedState) return 0;
    return 1;
}

int network_close(link_context& dialog) {
    if (dialog.idtcpclnt1->state() == QAbstractSocket::ConnectedState) drop_connection(dialog);
    dialog.set_status(dialog.exchange_failed ? text_failed() : text_setup_successfully());
    return 1;
}
