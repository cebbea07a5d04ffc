// The link's texts and the system's adapter and serial-port lists.
#include <QNetworkInterface>
#include <QSerialPortInfo>

#include "link/link_transport.h"
#include "model/message_text.h"
#include "model/services.h"

namespace ledlink {

namespace {
// Without a language file the Chinese text is returned as it is. Otherwise the key is looked up in
// the Text section with the English fallback, and bang appends the closing mark that the English
// lacks.
QString text(const char* key, const char* english, const char* chinese, bool bang = false) {
    if (!has_language_file()) return QString::fromUtf8(chinese);
    QString t = language_text(QStringLiteral("Text"), QString::fromLatin1(key), QString::fromLatin1(english));
    if (bang) t += QLatin1Char('!');
    return t;
}

constexpr message_text kTransferStopped{"TransferStopped", "Transfer stopped", u"传输已停止"};
constexpr message_text kBusy{"LinkBusy", "Communicating, please wait...", u"正在通信中,请稍候..."};
constexpr message_text kBusyClosing{"LinkBusyClosing", "Communicating: please close the window later",
                                    u"正在通信中,请稍后再退出"};
constexpr message_text kBundleTooLarge{"ProgramTooLarge",
                                       "The program is larger than the program space (%1 bytes); please change it "
                                       "and send it again!",
                                       u"当前节目已超出节目最大空间(%1字节),请重新修改后发送!"};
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
QString text_busy() { return language_text_or(kBusy); }
QString text_busy_closing() { return language_text_or(kBusyClosing); }
// The %1 in either language becomes 131072, the largest bundle sent.
QString text_bundle_too_large() { return language_text_or(kBundleTooLarge).arg(QString::number(max_bundle_size)); }
QString text_transfer_stopped() { return language_text_or(kTransferStopped); }

// The eight texts are positional, so their order has to match link_texts. start_transfer calls
// this on its own thread before the worker starts, so the session reads only these copies.
link_texts current_texts() {
    return {text_unable_to_open(), text_establish(),          text_connected(),     text_successfully(),
            text_failed(),         text_setup_successfully(), text_send_failure(), text_transfer_stopped()};
}

// As shown, this always returns a list. Every interface is included, even those typed 0, which
// plan_direct_link skips.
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
        // Only the first IPv4 entry is used; IPv6 entries are skipped.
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

// Takes the first run of digits: COM12 gives 12 and ttyUSB1x2 gives 1. A name with no digits gives
// 0, because toInt on an empty string returns 0.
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
