#pragma once
// The network settings a controller uses itself, as the network dialog holds
// them, and the 288-byte block of the 90 09 10 00 frame:
//
//   0 XOR of bytes 1..287 | 10 'N' | 16 DHCP | 17 relay server 0/1 address/
//   2 domain | 32, 48, 64 address, mask, gateway (16 bytes each) | 80 0x55 with
//   a MAC | 81 XOR of the MAC | 82..87 MAC | 112 port | 128 domain (64 bytes) |
//   192 server address (16 bytes, 207 always 0) | 208 server port
//
// Texts go in the system code page, each ending with a NUL inside its field;
// numbers are big-endian. A block is built from the dialog's texts, never
// from the record; nothing is built when a text does not fit its field, a
// port is above 65535, an address or the MAC is malformed.
#include <QByteArray>
#include <QString>
#include <functional>

struct control_card_struct;
class link_context;

constexpr int net_config_block_size = 288;
constexpr int default_controller_port = 50612;
constexpr int default_server_port = 50615;

// What the dialog's controls hold (texts as typed).
struct net_settings {
    bool dhcp = false;
    QString address, mask, gateway, port;
    bool server_used = false;
    bool server_by_domain = false;
    QString server_address, domain, server_port;
    QString server_name, server_password;
    int beat_seconds = 60;
    bool mac_given = false;
    QString mac;
};

net_settings net_settings_from_card(const control_card_struct& card);
// Every field back into the record; a port text that is no number gives the
// default port.
void store_net_settings(control_card_struct& card, const net_settings& s);

// Dotted text, 7 to 15 characters of digits and three single dots, no dot at
// either end, each part a decimal number up to 255, not 255.255.255.255.
bool is_valid_ipv4_text(const QByteArray& text);

// A port text read as a decimal number (leading zeros are not octal); the
// default when the text holds no digits or anything but digits.
int port_from_text(const QString& text, int def);

struct net_config_fault {
    enum kind_t { none, invalid_address, invalid_mac, domain_too_long, port_out_of_range } kind = none;
    QString message() const;
};

net_config_fault build_net_config_block(const net_settings& s, QByteArray* block);

// The dialog's send: the block through open/send/close, then "配置网络参数成功!"
// or the send-failure box (once: not again for a serial frame the transport
// has reported). done(ok) once the transfer has ended.
void send_net_config(link_context& link, const QByteArray& block, std::function<void(bool)> done = {});
