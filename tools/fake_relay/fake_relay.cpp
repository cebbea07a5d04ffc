/*
 * Serves a scripted login reply. Each accepted socket gets a slot in received_ in order of
 * connection, and on_data gathers bytes into it until the 180-byte request is complete. It then
 * emits the user name read from the request, and answer writes the reply from relay_reply_bytes in
 * timed segments, cut short or withheld as the script says.
 */
#include "fake_relay.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace fake {

namespace {
constexpr int kRequestSize = 12 + 168;
constexpr int kReplySize = 1544;

void put_text(QByteArray& b, int offset, const QString& text) {
    // Each character goes as two bytes, low first; the bound keeps at most 256 characters, which
    // fill the 512-byte field without a closing zero.
    for (int i = 0; i < text.size() && 2 * i + 1 < 512; ++i) {
        b[offset + 2 * i] = char(text[i].unicode() & 0xFF);
        b[offset + 2 * i + 1] = char(text[i].unicode() >> 8);
    }
}

QString user_of(const QByteArray& request) {
    QString name;
    // The name is read from offset 52 up to 116, at most 32 characters, stopping at the first zero
    // one.
    for (int i = 12 + 40; i + 1 < 12 + 104; i += 2) {
        const char16_t c = char16_t(quint8(request[i]) | (quint8(request[i + 1]) << 8));
        if (!c) break;
        name += QChar(c);
    }
    return name;
}
}  // namespace

QByteArray relay_reply_bytes(const relay_script& script) {
    QByteArray b(kReplySize, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char((script.status >> (8 * i)) & 0xFF);
    put_text(b, 8, script.programs);
    put_text(b, 520, script.groups);
    put_text(b, 1032, script.other);
    return b;
}

FakeRelayServer::FakeRelayServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, &FakeRelayServer::on_connection);
}

FakeRelayServer::~FakeRelayServer() = default;

quint16 FakeRelayServer::listen(quint16 port, const QHostAddress& address) {
    return server_->listen(address, port) ? server_->serverPort() : 0;
}

void FakeRelayServer::on_connection() {
    while (QTcpSocket* s = server_->nextPendingConnection()) {
        s->setParent(this);
        const int index = int(received_.size());
        received_.append(QByteArray());
        connect(s, &QTcpSocket::readyRead, this, [this, s, index] { on_data(s, index); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
}

void FakeRelayServer::on_data(QTcpSocket* socket, int index) {
    QByteArray& got = received_[index];
    // The reply goes once, when the gathered bytes first reach 180; bytes that come later are kept
    // but not answered again.
    const bool complete_before = got.size() >= kRequestSize;
    got += socket->readAll();
    if (complete_before || got.size() < kRequestSize) return;
    emit login_received(user_of(got));
    answer(socket);
}

void FakeRelayServer::answer(QTcpSocket* socket) {
    if (script_.silent) return;
    QByteArray reply = relay_reply_bytes(script_);
    reply.chop(std::min<int>(script_.cut, int(reply.size())));
    QList<QByteArray> parts;
    int at = 0;
    for (int n : script_.segments) {
        parts.append(reply.mid(at, n));
        at += n;
    }
    // The rest is the last part, possibly empty: with segments {10, 20} and a 20 ms delay, 10
    // bytes go at 0 ms, 20 at 20 ms and 1514 at 40 ms.
    parts.append(reply.mid(at));
    const bool close_after = script_.cut > 0;
    // The guard skips writes for a socket deleted after disconnecting but before its timer fires.
    QPointer<QTcpSocket> s(socket);
    for (int i = 0; i < parts.size(); ++i) {
        const QByteArray part = parts[i];
        const bool last = i == parts.size() - 1;
        QTimer::singleShot(i * script_.segment_delay_ms, this, [s, part, last, close_after] {
            if (!s) return;
            s->write(part);
            s->flush();
            if (last && close_after) s->disconnectFromHost();
        });
    }
}

}  // namespace fake
