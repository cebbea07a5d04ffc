#pragma once
// The relay-server login: a 12-byte header and a 168-byte record go out, a
// 1544-byte reply comes back (numbers little-endian, texts UTF-16LE).
//
//   header  0 u32 1 | 4 u32 0 | 8 u32 0
//   record  0..39 zeros | 40 user name (64 bytes) | 104 password (64 bytes)
//   reply   0 u32 status (0 time-out, 1 logged in, 2 wrong name or password)
//           | 8 programs | 520 terminal groups | 1032 other (512 bytes each)
//
// Names and passwords hold at most 31 characters (a NUL ends each field);
// longer ones are refused, never cut. The password travels unencrypted, as
// the server expects it; it is never logged. Reply texts are read up to their
// NUL or the end of their field.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "link/link_transport.h"
#include "link/transfer_runner.h"
#include "platform/colour.h"

class QTcpSocket;
class terminal_database;

constexpr int login_header_size = 12;
constexpr int login_record_size = 168;
constexpr int login_reply_size = 1544;
constexpr int max_login_text = 31;
constexpr int default_relay_port = 50616;

QByteArray login_header();
bool login_text_fits(const QString& text);
// The refusal of a name or password longer than that, in the windows' language.
QString login_too_long_text();
// "登陆成功!" or "登陆失败!" in the window's language.
QString login_result_text(bool ok);
// Empty when the name or the password is longer than 31 characters.
std::optional<QByteArray> login_record(const QString& name, const QString& password);

struct login_reply {
    quint32 status = 0;
    QString programs;
    QString groups;
    QString other;
};
// Empty unless bytes holds a whole reply.
std::optional<login_reply> parse_login_reply(const QByteArray& bytes);
// The UTF-16LE text of a field of `size` bytes, up to its first NUL.
QString utf16_field(const QByteArray& bytes, int offset, int size);

// The terminal list window's operation log.
class relay_log {
public:
    virtual ~relay_log() = default;
    virtual void add_manage_log(const QString& text, plat::WinColor colour) = 0;
};

// The connection to the relay server. The login's exchange runs on a
// worker thread of its own (transfer_runner.h) with the socket it makes
// there; once logged in the connection stays, handed to the window's thread.
class relay_connection {
public:
    relay_connection();
    ~relay_connection();
    relay_connection(const relay_connection&) = delete;
    relay_connection& operator=(const relay_connection&) = delete;

    QString server_ip;
    QString user_name;
    QString password;  // kept for the run only
    int port = default_relay_port;
    std::optional<login_reply> last_reply;
    link_timing timing;
    QTcpSocket* idtcpclnt1 = nullptr;

    // Starts the login exchange; done(true) only for status 1, once the
    // exchange has ended (at once for a name or password too long). False,
    // with nothing done, while a login runs. The reply texts are logged once
    // a whole reply arrived; a reply cut short by the server closing the
    // connection fails without a line. After status 1 the server address and
    // user name are recorded in db's local_info (errors swallowed).
    bool server_login(relay_log& log, terminal_database* db, std::function<void(bool)> done = {});

private:
    transfer_runner runner_;
};
