#pragma once
// The one-shot page-fetch thread: one GET of the configured page (nothing when
// the address is empty), the answer discarded, then a 30-second rest. Closing
// the program interrupts the request and the rest.
#include <QThread>
#include <QUrl>
#include <atomic>

class httpget : public QThread {
    Q_OBJECT
public:
    explicit httpget(QUrl address, int restMs = 30000);
    ~httpget() override;

    // Started once per run by the main window's timer; the object deletes
    // itself when it ends.
    static httpget* start_page_fetch(const QUrl& address, int restMs = 30000);
    // Asks the running thread (if any) to end and waits for it, bounded.
    static void stop_running(int waitMs = 5000);
    static bool running();

    bool requested() const { return requested_; }

protected:
    void run() override;  // Execute

private:
    void Execute();
    bool rest(int ms);

    QUrl address_;
    int restMs_;
    std::atomic<bool> requested_{false};
};
