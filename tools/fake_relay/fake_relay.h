#pragma once
// A fake relay server. It accepts TCP connections, collects the 12-byte login
// header and the 168-byte login record of each, and answers with a 1544-byte
// reply built from its script: the status and the three texts, written in
// segments, cut short, or not at all.
//
// The server lives in the thread that made it; a client waiting in a local
// event loop of the same thread is served meanwhile.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace fake {

struct relay_script {
    quint32 status = 1;
    QString programs, groups, other;
    // Sizes of the leading segments the reply is written in, each after
    // segment_delay_ms; the rest follows as the last segment.
    QList<int> segments;
    int segment_delay_ms = 20;
    int cut = 0;          // bytes left off the end; the connection is closed after
    bool silent = false;  // no reply, the connection stays open
};

// The reply bytes for the script (the whole 1544 bytes, texts NUL-ended
// unless they fill their field).
QByteArray relay_reply_bytes(const relay_script& script);

class FakeRelayServer : public QObject {
    Q_OBJECT
public:
    explicit FakeRelayServer(QObject* parent = nullptr);
    ~FakeRelayServer() override;

    // Port 0 picks a free port; returns the port listened on (0: failed).
    quint16 listen(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    void set_script(const relay_script& script) { script_ = script; }

    // Everything each connection sent, in order of connection.
    QList<QByteArray> received() const { return received_; }
    int connections() const { return int(received_.size()); }

signals:
    void login_received(const QString& user_name);

private:
    void on_connection();
    void on_data(QTcpSocket* socket, int index);
    void answer(QTcpSocket* socket);

    QTcpServer* server_ = nullptr;
    relay_script script_;
    QList<QByteArray> received_;
};

}  // namespace fake
