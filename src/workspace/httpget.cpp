// The one-shot page fetch at start.
#include "httpget.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {
QMutex g_mutex;
httpget* g_running = nullptr;
constexpr int kRequestLimitMs = 20000;
}  // namespace

httpget::httpget(QUrl address, int restMs) : address_(std::move(address)), restMs_(restMs) {}

httpget::~httpget() {
    QMutexLocker lock(&g_mutex);
    if (g_running == this) g_running = nullptr;
}

httpget* httpget::start_page_fetch(const QUrl& address, int restMs) {
    auto* t = new httpget(address, restMs);
    {
        QMutexLocker lock(&g_mutex);
        g_running = t;
    }
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
    t->start();
    return t;
}

void httpget::stop_running(int waitMs) {
    QMutexLocker lock(&g_mutex);
    httpget* t = g_running;
    if (!t) return;
    t->requestInterruption();
    // The thread only touches its own objects; waiting under the lock keeps
    // it from being deleted meanwhile (its destructor takes the same lock,
    // and runs on this thread after the event loop delivers deleteLater).
    t->wait(waitMs);
}

bool httpget::running() {
    QMutexLocker lock(&g_mutex);
    return g_running && g_running->isRunning();
}

void httpget::run() { Execute(); }

bool httpget::rest(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (isInterruptionRequested()) return false;
        msleep(qMin<qint64>(50, ms - clock.elapsed()));
    }
    return true;
}

void httpget::Execute() {
    const bool usable = address_.isValid() &&
                        (address_.scheme() == QLatin1String("http") || address_.scheme() == QLatin1String("https"));
    if (usable && !isInterruptionRequested()) {
        QNetworkAccessManager client;
        QNetworkRequest request(address_);
        request.setTransferTimeout(kRequestLimitMs);
        QNetworkReply* reply = client.get(request);
        requested_ = true;
        QEventLoop loop;
        QTimer poll;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (isInterruptionRequested()) reply->abort();
        });
        poll.start(50);
        if (!reply->isFinished()) loop.exec();
        reply->readAll();  // the answer is not used
        delete reply;
    }
    if (usable) rest(restMs_);
}
