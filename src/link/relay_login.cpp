/*
 * Builds the relay-server login bytes, runs the exchange on a worker thread and finishes it where
 * server_login was called. server_login checks the name and password, builds the record and hands
 * login_exchange to runner_, which connects, sends header and record, and polls for a whole reply.
 * The result goes into an exchange_outcome shared by both lambdas, and finish_login reads it in
 * the completion callback. finish_login logs the outcome, may swap in the kept socket as
 * idtcpclnt1 and, after status 1, records the server and user in the database.
 */
#include "link/relay_login.h"

#include <QTcpSocket>
#include <QThread>

#include "link/terminal_db.h"
#include "model/message_text.h"

namespace {

// Each entry pairs a key with an English and a Chinese text for language_text_or; a %1 in them is
// filled by arg at the call.
constexpr message_text kConnected{"ConnectedToServer", "Connected to the server : %1", u"已连接至服务器 : %1"};
constexpr message_text kNoAnswer{"ServerNoAnswer", "The remote host does not answer", u"远程主机无响应"};
constexpr message_text kStatusLate{"LoginStatusLate", "The login status did not come back in time!",
                                   u"返回登陆状态超时!"};
constexpr message_text kUser{"LoginUser", "User [ %1 ]", u"登陆用户[ %1 ]"};
constexpr message_text kGroups{"ManagedGroups", "Terminal groups managed [ %1 ]", u"管理的终端分组[ %1 ]"};
constexpr message_text kPrograms{"ManagedPrograms", "Program places managed [ %1 ]", u"管理的节目位置[ %1 ]"};
constexpr message_text kOther{"OtherInformation", "Other information [ %1 ]", u"其它信息[ %1 ]"};
constexpr message_text kTimedOut{"LoginTimedOut", "Timed out!", u"超时!"};
constexpr message_text kLoggedIn{"LoggedIn", "Logged in!", u"登陆成功!"};
constexpr message_text kLoginFailed{"LoginFailed", "Login failed!", u"登陆失败!"};
constexpr message_text kWrongLogin{"WrongLogin", "Wrong user name or password!", u"用户名或密码错误!"};
constexpr message_text kUnknownStatus{"LoginStatusUnknown", "Unknown!", u"未知!"};
constexpr message_text kServerChanged{
    "ServerChanged", "The server address or the user name changed: the terminal list must be set up again",
    u"服务器IP或用户名已变更,须重新初始化终端列表"};

// Little-endian: v = 1 at offset 0 gives the bytes 01 00 00 00. b must already hold offset + 4
// bytes, since the writes only index and never grow it.
void put32(QByteArray& b, int offset, quint32 v) {
    for (int i = 0; i < 4; ++i) b[offset + i] = char((v >> (8 * i)) & 0xFF);
}

// Writes each UTF-16 code unit low byte first ("ab" gives 61 00 62 00) and writes no terminator.
// The zeros of the zero-filled buffer end the text.
void put_utf16(QByteArray& b, int offset, const QString& text) {
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        b[offset + 2 * i] = char(c & 0xFF);
        b[offset + 2 * i + 1] = char(c >> 8);
    }
}

}  // namespace

// Twelve zero bytes with 1 in the first u32; the other two words stay 0.
QByteArray login_header() {
    QByteArray b(login_header_size, '\0');
    put32(b, 0, 1);
    return b;
}

// Counts UTF-16 code units, so a character outside the basic plane counts as two.
bool login_text_fits(const QString& text) { return text.size() <= max_login_text; }

QString login_too_long_text() {
    static constexpr message_text too_long{"LoginTooLong",
                                           "The user name and the password may hold at most %1 characters!",
                                           u"用户名和密码不能超过%1个字符!"};
    return language_text_or(too_long).arg(QString::number(max_login_text));
}

QString login_result_text(bool ok) { return language_text_or(ok ? kLoggedIn : kLoginFailed); }

// At most 31 units give 62 bytes, so at least the last 2 bytes of each 64-byte field stay zero as
// its NUL. The name fills 40..103 and the password 104..167; bytes 0..39 stay zero.
std::optional<QByteArray> login_record(const QString& name, const QString& password) {
    if (!login_text_fits(name) || !login_text_fits(password)) return std::nullopt;
    QByteArray b(login_record_size, '\0');
    put_utf16(b, 40, name);
    put_utf16(b, 104, password);
    return b;
}

// Reads a unit only while both of its bytes lie inside the field and inside bytes, so an odd last
// byte is ignored. It stops at the first zero unit, so a 512-byte field yields at most 256
// characters.
QString utf16_field(const QByteArray& bytes, int offset, int size) {
    QString out;
    for (int i = 0; i + 1 < size && offset + i + 1 < bytes.size(); i += 2) {
        const char16_t c = char16_t(std::uint8_t(bytes[offset + i]) | (std::uint8_t(bytes[offset + i + 1]) << 8));
        if (c == 0) break;
        out += QChar(c);
    }
    return out;
}

// Bytes 4..7 are never read. The last field ends at 1032 + 512 = 1544, the size checked first, and
// any bytes after it are ignored.
std::optional<login_reply> parse_login_reply(const QByteArray& bytes) {
    if (bytes.size() < login_reply_size) return std::nullopt;
    login_reply r;
    for (int i = 0; i < 4; ++i) r.status |= quint32(std::uint8_t(bytes[i])) << (8 * i);
    r.programs = utf16_field(bytes, 8, 512);
    r.groups = utf16_field(bytes, 520, 512);
    r.other = utf16_field(bytes, 1032, 512);
    return r;
}

// idtcpclnt1 holds an unconnected socket from construction on; finish_login may later replace it
// with the socket kept from a login.
relay_connection::relay_connection() : idtcpclnt1(new QTcpSocket) {}

// A login still running ends with the runner, its outcome dropped.
relay_connection::~relay_connection() {
    idtcpclnt1->abort();
    delete idtcpclnt1;
}

namespace {

// no_answer: no connection or a port out of range. dropped: the server closed before a whole
// reply. timed_out: the polls ran out or a stop was asked. replied: a whole reply was read.
enum class exchange_end { no_answer, dropped, timed_out, replied };

struct exchange_outcome {
    exchange_end end = exchange_end::no_answer;
    std::optional<login_reply> reply;
    // Non-null only when a reply was read and the connection was still up.
    QTcpSocket* kept = nullptr;  // the connection after a reply, moved to the window's thread
};

// On the login's thread: connect, send, and wait for the whole reply.
exchange_outcome login_exchange(transfer_channel& channel, relay_log* log, const QString& ip, int port,
                                const QByteArray& record, const link_timing& timing, QThread* home) {
    // out starts as no_answer, so each early return below reports that.
    exchange_outcome out;
    auto* s = new QTcpSocket;
    // A port outside 0..65535 is never tried and ends as no_answer, the same as a refused
    // connection.
    const bool port_ok = port >= 0 && port <= 0xFFFF;
    if (port_ok) s->connectToHost(ip, quint16(port));
    if (!port_ok || !s->waitForConnected(timing.relay_connect_timeout_ms)) {
        delete s;
        return out;
    }
    // The log line is posted through the channel rather than written here, because this runs on
    // the worker thread. ip is copied into the lambda.
    channel.post([log, ip] { log->add_manage_log(language_text_or(kConnected).arg(ip), plat::clBlack); });
    s->write(login_header());
    s->write(record);
    // Waits until everything is written or the connection is lost. A write wait that times out
    // only breaks this loop; the reply polling still follows.
    while (s->bytesToWrite() > 0 && s->state() == QAbstractSocket::ConnectedState)
        if (!s->waitForBytesWritten(timing.relay_connect_timeout_ms)) break;

    // This is the default once the record went out; the checks after the loop override it.
    out.end = exchange_end::timed_out;
    // At most relay_reply_polls waits of relay_reply_wait_ms each, ended early by a stop request,
    // a whole reply or a lost connection.
    for (int pass = 0; pass < timing.relay_reply_polls && !channel.stop_requested(); ++pass) {
        // A whole reply counts even when the server closed right after it.
        if (s->bytesAvailable() >= login_reply_size || s->state() != QAbstractSocket::ConnectedState) break;
        wait_for_input(*s, timing.relay_reply_wait_ms);
    }
    // Buffered bytes are tested before the state, so a full reply that arrived before the server
    // closed still counts as replied.
    if (s->bytesAvailable() >= login_reply_size) {
        out.reply = parse_login_reply(s->read(login_reply_size));
        out.end = exchange_end::replied;
    } else if (s->state() != QAbstractSocket::ConnectedState) {
        out.end = exchange_end::dropped;
    }
    // moveToThread must be called from the thread that owns the socket, which is this worker.
    // Doing it here lets the home thread use the socket afterwards.
    if (out.end == exchange_end::replied && s->state() == QAbstractSocket::ConnectedState) {
        // Once logged in the connection stays; the window's thread keeps it.
        s->moveToThread(home);
        out.kept = s;
    } else {
        // A reply on a connection that has since closed is still replied, but it leaves kept null
        // and the socket is freed here.
        s->abort();
        delete s;
    }
    return out;
}

// Back on the window's thread: the reply's lines, the status, the database.
bool finish_login(relay_connection& c, exchange_outcome& out, relay_log& log, terminal_database* db) {
    // no_answer and timed_out each log a red line; dropped fails silently.
    switch (out.end) {
    case exchange_end::no_answer:
        log.add_manage_log(language_text_or(kNoAnswer), plat::clRed);
        return false;
    case exchange_end::dropped:
        return false;
    case exchange_end::timed_out:
        log.add_manage_log(language_text_or(kStatusLate), plat::clRed);
        return false;
    case exchange_end::replied:
        break;
    }
    // With kept null, idtcpclnt1 stays the socket that server_login aborted.
    if (out.kept) {
        delete c.idtcpclnt1;
        c.idtcpclnt1 = out.kept;
    }
    // Safe to dereference: replied is set only after reading login_reply_size buffered bytes, and
    // parse_login_reply accepts exactly that.
    const login_reply& reply = *out.reply;
    // The reply is stored whatever its status, even a failing one.
    c.last_reply = reply;
    log.add_manage_log(language_text_or(kUser).arg(c.user_name), plat::clBlack);
    log.add_manage_log(language_text_or(kGroups).arg(reply.groups), plat::clBlack);
    log.add_manage_log(language_text_or(kPrograms).arg(reply.programs), plat::clBlack);
    log.add_manage_log(language_text_or(kOther).arg(reply.other), plat::clBlack);
    // Only status 1 goes on to the database. A server time-out (0), wrong credentials (2) and any
    // other value each log red and return false.
    switch (reply.status) {
    case 0:
        log.add_manage_log(language_text_or(kTimedOut), plat::clRed);
        return false;
    case 1:
        log.add_manage_log(login_result_text(true), plat::clBlack);
        break;
    case 2:
        log.add_manage_log(language_text_or(kWrongLogin), plat::clRed);
        return false;
    default:
        log.add_manage_log(language_text_or(kUnknownStatus), plat::clRed);
        return false;
    }

    // A null or closed database skips the recording, and the login still counts as successful.
    if (db && db->is_open()) {
        if (const std::optional<local_info_row> row = db->local_info()) {
            // A changed server or user only adds a note; the row is then overwritten with the new
            // pair. Without a row, one is inserted.
            if (row->server_ip != c.server_ip || row->user_name != c.user_name)
                log.add_manage_log(language_text_or(kServerChanged), plat::clBlack);
            db->update_local_info(c.server_ip, c.user_name);
        } else {
            db->insert_local_info(c.server_ip, c.user_name);
        }
    }
    return true;
}

}  // namespace

// The length check comes before the running check. A too-long name or password is refused with
// done(false) even while another login runs, and returns true. Otherwise it returns false, with
// nothing done, while runner_ is busy.
bool relay_connection::server_login(relay_log& log, terminal_database* db, std::function<void(bool)> done) {
    // Captures done by reference, so it is used only in the synchronous refusal path; the
    // completion lambda copies done instead.
    auto tell = [&done](bool ok) {
        if (done) done(ok);
    };
    const std::optional<QByteArray> record = login_record(user_name, password);
    if (!record) {
        log.add_manage_log(login_too_long_text(), plat::clRed);
        tell(false);
        return true;
    }
    if (runner_.running()) return false;
    // Starting a login drops whatever connection the last one left.
    idtcpclnt1->abort();
    // Shared so the worker lambda can write the outcome and the completion lambda can read it
    // after the worker ends.
    auto out = std::make_shared<exchange_outcome>();
    // The thread calling server_login; login_exchange moves a kept socket here.
    QThread* home = QThread::currentThread();
    relay_log* to = &log;
    // server_ip, port, timing and the record are copied when the login starts, so changes to the
    // members later do not reach the running exchange.
    runner_.start(
        [=, ip = server_ip, port = port, timing = timing, record = *record](transfer_channel& channel) {
            *out = login_exchange(channel, to, ip, port, record, timing, home);
        },
        [this, out, to, db, done] {
            // finish_login returns true only after status 1.
            const bool ok = finish_login(*this, *out, *to, db);
            if (done) done(ok);
        });
    return true;
}
