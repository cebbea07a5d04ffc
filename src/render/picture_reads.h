#pragma once
// The pictures region previews are waiting for: each read by a picture
// reader child (plat::PictureJob) while the window goes on, at most
// kMaxRunning reads at once, the others queued. One read per key (the
// file's identity and the size and frame shown): asking again while it is
// under way starts nothing. `done` is called from the event loop once a
// read is over, whatever its outcome; clear() and the destructor drop what
// is under way without calling it.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "platform/picture/picture_reader.h"

namespace render {

class picture_reads : public QObject {
public:
    static constexpr int kMaxRunning = 3;

    struct outcome {
        QString key, path;
        QSize shown;  // the size asked for
        plat::picture_result result;
        QImage frame;  // ARGB32 at the size asked for; null unless the result is ok
    };
    explicit picture_reads(std::function<void(const outcome&)> done) : done_(std::move(done)) {}
    ~picture_reads() override;

    void start(const QString& key, const QString& path, int frame, QSize shown);
    // Notes that `region` waits for the read under `key` (its last wish
    // counts); taken() tells, once, whether it still does.
    void want(const void* region, const QString& key) { wanted_[region] = key; }
    bool taken(const void* region, const QString& key);
    bool under_way(const QString& key) const { return waiting_.count(key) != 0; }
    void clear();

private:
    struct waiting {
        plat::picture_request request;
        std::unique_ptr<plat::PictureJob> job;  // null while queued
    };
    void run_next();
    void finished(const QString& key);

    std::function<void(const outcome&)> done_;
    std::map<QString, waiting> waiting_;
    std::deque<QString> queue_;
    std::map<const void*, QString> wanted_;
    int running_ = 0;
};

}  // namespace render
