#pragma once
// The picture reader children of picture_reader.h, for its reads: one child
// process, and the idle ones of the window's thread.
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

namespace plat {

// The reader program: $LED_PICTURE_READER, or "picture_reader" beside the
// application.
QString reader_program();

// What /proc tells of a child: its state letter and its CPU time so far (in
// clock ticks); state 0 when it is gone.
struct child_activity {
    char state = 0;
    qint64 ticks = 0;
};
child_activity activity_of(qint64 pid);

// One reader child; serves one request at a time. It ends with the thread
// that starts it.
class reader_process : public QObject {
public:
    reader_process();
    ~reader_process() override { end(); }
    void end();
    // Whether it may serve another request: running, silent, not grown, with
    // CPU time left for the longest request.
    bool reusable();

    QProcess process_;
    const QString program_;
    qint64 idleKb_ = -1;  // from its hello; -1 until that came
    qint32 requests_ = 0;
};

// Ends a child. `later`: from within one of its own signals, so that the
// object goes once the signal has returned.
void dispose(std::unique_ptr<reader_process> p, bool later);

// The children between reads, owned by the thread of the application (the
// window's); ended after the idle limit without a read and with the
// application.
class reader_pool : public QObject {
public:
    explicit reader_pool(QObject* parent);
    ~reader_pool() override { end_all(); }
    // The pool of this thread: null off the application's thread.
    static reader_pool* here();
    std::unique_ptr<reader_process> take();
    void give(std::unique_ptr<reader_process> p, bool later);
    void end_all();

private:
    std::vector<std::unique_ptr<reader_process>> idle_;
    QTimer idle_timer_;
};

}  // namespace plat
