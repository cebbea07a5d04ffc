#include "link/relay_login.h"

#include <QTcpSocket>

#include "link/terminal_db.h"

namespace {

void put32(QByteArray& b, int offset, quint32 v) {
    for (int i = 0; i < 4; ++i) b[offset + i] = char((v >> (8 * i)) & 0xFF);
}

void put_utf16(QByteArray& b, int offset, const QString& text) {
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        b[offset + 2 * i] = char(c & 0xFF);
        b[offset + 2 * i + 1] = char(c >> 8);
    }
}

}  // namespace

QByteArray login_header() {
    QByteArray b(login_header_size, '\0');
    put32(b, 0, 1);
    return b;
}

bool login_text_fits(const QString& text) { return text.size() <= max_login_text; }

std::optional<QByteArray> login_record(const QString& name, const QString& password) {
    if (!login_text_fits(name) || !login_text_fits(password)) return std::nullopt;
    QByteArray b(login_record_size, '\0');
    put_utf16(b, 40, name);
    put_utf16(b, 104, password);
    return b;
}

QString utf16_field(const QByteArray& bytes, int offset, int size) {
    QString out;
    for (int i = 0; i + 1 < size && offset + i + 1 < bytes.size(); i += 2) {
        const char16_t c = char16_t(std::uint8_t(bytes[offset + i]) | (std::uint8_t(bytes[offset + i + 1]) << 8));
        if (c == 0) break;
        out += QChar(c);
    }
    return out;
}

std::optional<login_reply> parse_login_reply(const QByteArray& bytes) {
    if (bytes.size() < login_reply_size) return std::nullopt;
    login_reply r;
    for (int i = 0; i < 4; ++i) r.status |= quint32(std::uint8_t(bytes[i])) << (8 * i);
    r.programs = utf16_field(bytes, 8, 512);
    r.groups = utf16_field(bytes, 520, 512);
    r.other = utf16_field(bytes, 1032, 512);
    return r;
}

relay_connection::relay_connection() : idtcpclnt1(new QTcpSocket) {}

relay_connection::~relay_connection() {
    idtcpclnt1->abort();
    delete idtcpclnt1;
}

bool relay_connection::server_login(relay_log& log, terminal_database* db) {
    const std::optional<QByteArray> record = login_record(user_name, password);
    if (!record) {
        log.add_manage_log(QStringLiteral("用户名或密码超过31个字符"), plat::clRed);
        return false;
    }
    QTcpSocket* s = idtcpclnt1;
    s->abort();
    const bool port_ok = port >= 0 && port <= 0xFFFF;
    if (port_ok) s->connectToHost(server_ip, quint16(port));
    if (!port_ok || !link_wait_for_state(s, QAbstractSocket::ConnectedState, timing.relay_connect_timeout_ms)) {
        s->abort();
        log.add_manage_log(QStringLiteral("远程主机无响应"), plat::clRed);
        return false;
    }
    log.add_manage_log(QStringLiteral("已连接至服务器 : ") + server_ip, plat::clBlack);

    s->readAll();
    s->write(login_header());
    s->write(*record);
    s->flush();

    std::optional<login_reply> reply;
    for (int pass = 0; pass < timing.relay_reply_polls && !reply; ++pass) {
        // A whole reply counts even when the server closed right after it.
        if (s->bytesAvailable() >= login_reply_size) {
            reply = parse_login_reply(s->read(login_reply_size));
            break;
        }
        if (s->state() != QAbstractSocket::ConnectedState) return false;
        link_wait_for_input(s, timing.relay_reply_wait_ms);
    }
    if (!reply && s->bytesAvailable() >= login_reply_size) reply = parse_login_reply(s->read(login_reply_size));
    if (!reply) {
        if (s->state() != QAbstractSocket::ConnectedState) return false;
        log.add_manage_log(QStringLiteral("返回登陆状态超时!"), plat::clRed);
        return false;
    }
    last_reply = reply;

    log.add_manage_log(QStringLiteral("登陆用户[ %1 ]").arg(user_name), plat::clBlack);
    log.add_manage_log(QStringLiteral("管理的终端分组[ %1 ]").arg(reply->groups), plat::clBlack);
    log.add_manage_log(QStringLiteral("管理的节目位置[ %1 ]").arg(reply->programs), plat::clBlack);
    log.add_manage_log(QStringLiteral("其它信息[ %1 ]").arg(reply->other), plat::clBlack);
    switch (reply->status) {
    case 0:
        log.add_manage_log(QStringLiteral("超时!"), plat::clRed);
        return false;
    case 1:
        log.add_manage_log(QStringLiteral("登陆成功!"), plat::clBlack);
        break;
    case 2:
        log.add_manage_log(QStringLiteral("用户名或密码错误!"), plat::clRed);
        return false;
    default:
        log.add_manage_log(QStringLiteral("未知!"), plat::clRed);
        return false;
    }

    if (db && db->is_open()) {
        if (const std::optional<local_info_row> row = db->local_info()) {
            if (row->server_ip != server_ip || row->user_name != user_name)
                log.add_manage_log(QStringLiteral("服务器IP或用户名已变更,须重新初始化终端列表"), plat::clBlack);
            db->update_local_info(server_ip, user_name);
        } else {
            db->insert_local_info(server_ip, user_name);
        }
    }
    return true;
}
