// The fake controller's answers to discovery: the identity and program
// queries on the serial side, the "search." datagram on UDP.
#include <QMutexLocker>
#include <QTimer>
#include <QUdpSocket>

#include "fake_controller.h"

namespace fake {

void FakeController::script_serial_replies(const QList<serial_reply>& replies) {
    QMutexLocker lock(&mutex_);
    reply_script_ = replies;
}

void FakeController::set_serial_reply(const QByteArray& bytes) {
    QMutexLocker lock(&mutex_);
    default_reply_ = bytes;
}

void FakeController::set_search_replies(const QList<QByteArray>& datagrams, quint16 reply_port) {
    QMutexLocker lock(&mutex_);
    search_replies_ = datagrams;
    search_reply_port_ = reply_port;
}

bool FakeController::answer_query(const frame_record& f) {
    const bool query = f.cmd[0] == 0x90 && f.cmd[1] == 0x09 && (f.cmd[2] == 0x00 || f.cmd[2] == 0x05) && f.cmd[3] == 0;
    if (!query) return false;
    // The program read-back tells of the program installed last, unless
    // scripted otherwise.
    const QByteArray installed = f.cmd[2] == 0x05 ? installed_reply() : QByteArray();
    serial_reply reply;
    {
        QMutexLocker lock(&mutex_);
        if (!reply_script_.isEmpty())
            reply = reply_script_.takeFirst();
        else if (!installed.isEmpty())
            reply.pieces = {installed};
        else if (!default_reply_.isEmpty())
            reply.pieces = {default_reply_};
        else
            return false;
    }
    write_pieces(reply.pieces, reply.gap_ms);
    return true;
}

void FakeController::write_pieces(QList<QByteArray> pieces, int gap_ms) {
    if (pieces.isEmpty()) return;
    write_serial(pieces.takeFirst());
    if (!pieces.isEmpty()) QTimer::singleShot(gap_ms, this, [this, pieces, gap_ms] { write_pieces(pieces, gap_ms); });
}

void FakeController::answer_search(const QByteArray& request, const QHostAddress& from) {
    QByteArray address = request.mid(8, 16);
    const int nul = address.indexOf('\0');
    if (nul >= 0) address.truncate(nul);
    if (request.size() != 24) error(QStringLiteral("udp: search request of %1 bytes").arg(request.size()));
    record(QStringLiteral("search %1").arg(QString::fromLatin1(address)));
    QList<QByteArray> replies;
    quint16 port = 0;
    {
        QMutexLocker lock(&mutex_);
        replies = search_replies_;
        port = search_reply_port_;
    }
    // The answer goes back to where the request came from, never to the
    // address written inside it.
    for (const QByteArray& d : replies) udp_->writeDatagram(d, from, port);
}

}  // namespace fake
