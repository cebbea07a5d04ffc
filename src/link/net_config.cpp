/*
 * Converts the network dialog's settings to and from the controller record, and builds the
 * 288-byte configuration block from the dialog's texts before sending it as one frame.
 * net_settings_from_card and store_net_settings copy field by field, with the ports held as
 * decimal text in the dialog. build_net_config_block checks the addresses, MAC, domain and ports
 * before it writes anything through *block. send_net_config takes the block as given and does no
 * checks of its own.
 */
#include "link/net_config.h"

#include <QStringList>
#include <algorithm>
#include <cctype>

#include "link/frames.h"
#include "link/single_frame.h"
#include "model/Struct.h"
#include "model/message_text.h"
#include "model/services.h"
#include "platform/codepage.h"

namespace {

// Field widths in the block: the domain field at 128, and each dotted-address field (32, 48, 64,
// 192); put_text keeps the last byte of each for the closing NUL.
constexpr int kDomainField = 64;
constexpr int kAddressField = 16;

// An empty text is not all digits, so a blank port edit falls back to the default in
// port_from_text; only ASCII 0-9 count.
bool all_digits(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The text's bytes, at most field - 1 of them: the last byte stays NUL.
void put_text(QByteArray& block, int offset, int field, const QByteArray& bytes) {
    // Relies on the block being NUL-filled beforehand, since nothing is written past the copied
    // bytes; a 20-byte text in a 16-byte field keeps its first 15 bytes.
    const int n = std::min<int>(int(bytes.size()), field - 1);
    for (int i = 0; i < n; ++i) block[offset + i] = bytes[i];
}

// Big-endian, low 16 bits of value: 50612 (0xC5B4) puts 0xC5 at offset and 0xB4 at offset + 1.
void put16(QByteArray& block, int offset, int value) {
    block[offset] = char((value >> 8) & 0xFF);
    block[offset + 1] = char(value & 0xFF);
}

// Takes six dash-separated groups of one or two hex digits, such as "0-1A-2b-3C-4d-5E"; colons,
// empty groups or three-digit groups fail. Non-ASCII characters reach isxdigit as 0 and so fail.
// out may be partly written when a later group fails.
bool parse_mac(const QString& text, std::uint8_t out[6]) {
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 6) return false;
    for (int i = 0; i < 6; ++i) {
        const QString& p = parts[i];
        if (p.isEmpty() || p.size() > 2) return false;
        for (QChar c : p)
            if (!std::isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0)) return false;
        out[i] = std::uint8_t(p.toUInt(nullptr, 16));
    }
    return true;
}

}  // namespace

// Any nonzero record flag reads as true; both ports become decimal text for the dialog's edits.
net_settings net_settings_from_card(const control_card_struct& card) {
    net_settings s;
    s.dhcp = card.Screen_dhcp != 0;
    s.address = card.Screen_Stitic_IP;
    s.mask = card.Screen_Stitic_NM;
    s.gateway = card.Screen_Stitic_GW;
    s.port = QString::asprintf("%i", card.Screen_Stitic_Port);
    s.server_used = card.Screen_Server_Used != 0;
    s.server_by_domain = card.Screen_Server_Mode != 0;
    s.server_address = card.Screen_Server_IP;
    s.domain = card.Screen_Server_Domain;
    s.server_port = QString::asprintf("%i", card.Screen_Server_Port);
    s.server_name = card.Screen_Server_Name;
    s.server_password = card.Screen_Server_Password;
    s.beat_seconds = card.Screen_Server_Beattim;
    return s;
}

void store_net_settings(control_card_struct& card, const net_settings& s) {
    card.Screen_dhcp = s.dhcp ? 1 : 0;
    card.Screen_Stitic_IP = s.address;
    card.Screen_Stitic_NM = s.mask;
    card.Screen_Stitic_GW = s.gateway;
    card.Screen_Stitic_Port = port_from_text(s.port, default_controller_port);
    card.Screen_Server_Used = s.server_used ? 1 : 0;
    card.Screen_Server_Mode = s.server_by_domain ? 1 : 0;
    card.Screen_Server_IP = s.server_address;
    card.Screen_Server_Domain = s.domain;
    card.Screen_Server_Port = port_from_text(s.server_port, default_server_port);
    card.Screen_Server_Name = s.server_name;
    card.Screen_Server_Password = s.server_password;
    card.Screen_Server_Beattim = s.beat_seconds;
}

bool is_valid_ipv4_text(const QByteArray& text) {
    if (text.size() < 7 || text.size() > 15) return false;
    int dots = 0;
    for (int i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            // A dot that is first, last or followed by another dot would leave an empty part;
            // text[i + 1] stays in range because the last index is refused first.
            if (i == 0 || i == text.size() - 1 || text[i + 1] == '.') return false;
            ++dots;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    if (dots != 3) return false;
    // The range of each part is left to ledlink::parse_ipv4; the all-ones value is refused even
    // though it is well formed.
    const auto value = ledlink::parse_ipv4(QString::fromLatin1(text));
    return value && *value != 0xFFFFFFFFu;
}

int port_from_text(const QString& text, int def) {
    const QString t = text.trimmed();
    // The text is trimmed first, so " 80 " reads as 80, while a sign or an inner space gives def.
    if (!all_digits(t)) return def;
    // The edit takes five digits; a longer text is out of range all the same.
    if (t.size() > 9) return 0x7FFFFFFF;
    // Base 10 is given explicitly, so "0080" is 80; nine digits at most always fit an int.
    return t.toInt(nullptr, 10);
}

namespace {
constexpr message_text kDomainTooLong{"DomainTooLong", "The domain name is too long: at most 63 bytes!",
                                      u"域名过长,最多63个字节!"};
constexpr message_text kPortOutOfRange{"PortOutOfRange", "The port number is out of range (0-65535)!",
                                       u"端口号超出范围(0-65535)!"};
constexpr message_text kAddressInvalid{"AddressInvalid", "This is not a valid IP address!", u"不是合法的IP地址!"};
constexpr message_text kMacInvalid{"MacInvalid", "The MAC address is not written correctly!", u"MAC地址格式错误!"};
constexpr message_text kNetworkConfigured{"NetworkConfigured", "Network parameters set successfully!",
                                          u"配置网络参数成功!"};
}  // namespace

QString net_config_fault::message() const {
    switch (kind) {
    case invalid_address:
        return language_text_or(kAddressInvalid);
    case invalid_mac:
        return language_text_or(kMacInvalid);
    case domain_too_long:
        return language_text_or(kDomainTooLong);
    case port_out_of_range:
        return language_text_or(kPortOutOfRange);
    // none has no message and falls through to the empty string below.
    case none:
        break;
    }
    return QString();
}

net_config_fault build_net_config_block(const net_settings& s, QByteArray* block) {
    // Texts become system-code-page bytes before any check, so lengths are byte counts: a 63-byte
    // domain fits, a 64-byte one does not.
    const QByteArray address = plat::toSystemLossy(s.address);
    const QByteArray mask = plat::toSystemLossy(s.mask);
    const QByteArray gateway = plat::toSystemLossy(s.gateway);
    const QByteArray server = plat::toSystemLossy(s.server_address);
    // Checks run in a fixed order and the first failure wins: the static addresses (only with DHCP
    // off), then the relay address whenever a relay is used, even in domain mode, then the MAC,
    // the domain length and the ports.
    if (!s.dhcp && (!is_valid_ipv4_text(address) || !is_valid_ipv4_text(mask) || !is_valid_ipv4_text(gateway)))
        return {net_config_fault::invalid_address};
    if (s.server_used && !is_valid_ipv4_text(server)) return {net_config_fault::invalid_address};

    QByteArray b(net_config_block_size, '\0');
    if (s.mac_given) {
        std::uint8_t mac[6];
        // Without a MAC, bytes 80..87 stay zero, so the 0x55 marker is what shows that the block
        // carries one.
        if (!parse_mac(s.mac, mac)) return {net_config_fault::invalid_mac};
        b[80] = char(0x55);
        b[81] = char(ledlink::xor_check(mac, 6));
        for (int i = 0; i < 6; ++i) b[82 + i] = char(mac[i]);
    }
    const QByteArray domain = plat::toSystemLossy(s.domain);
    if (domain.size() > kDomainField - 1) return {net_config_fault::domain_too_long};
    const int port = port_from_text(s.port, default_controller_port);
    const int server_port = port_from_text(s.server_port, default_server_port);
    // port_from_text gives 0x7FFFFFFF for over-long digit texts, so these end here too; a text
    // that is no number gets its default port instead.
    if (port > 0xFFFF || server_port > 0xFFFF) return {net_config_fault::port_out_of_range};

    b[10] = 'N';
    b[16] = char(s.dhcp ? 1 : 0);
    b[17] = char(!s.server_used ? 0 : (s.server_by_domain ? 2 : 1));
    put_text(b, 32, kAddressField, address);
    put_text(b, 48, kAddressField, mask);
    put_text(b, 64, kAddressField, gateway);
    put16(b, 112, port);
    put_text(b, 128, kDomainField, domain);
    put_text(b, 192, kAddressField, server);
    put16(b, 208, server_port);
    // The checksum goes last, over bytes 1..287, so every field must already be in place; a write
    // after this would leave byte 0 stale.
    b[0] =
        char(ledlink::xor_check(reinterpret_cast<const std::uint8_t*>(b.constData()) + 1, net_config_block_size - 1));
    *block = b;
    return {};
}

void send_net_config(link_context& link, const QByteArray& block, std::function<void(bool)> done) {
    frame_plan plan;
    // A single frame: both open and send failures are shown, plan.success is shown when it goes
    // through, and done receives only whether the result was ok.
    plan.frames = {ledlink::make_frame(ledlink::cmd_write_net_config, block)};
    plan.tell_open_failure = plan.tell_send_failure = true;
    plan.success = language_text_or(kNetworkConfigured);
    send_frames(link, plan, [done](const single_frame_result& r) {
        if (done) done(r.ok());
    });
}
