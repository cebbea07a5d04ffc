/*
 * Runs the picture reads of previews through three shared pieces: the waiting map (request and job
 * per key), the queue of keys not yet started and the count of running jobs. start() records a
 * request and queues its key; run_next() turns queued keys into jobs while a slot is free;
 * finished() collects a job's outcome, frees its slot and starts the next before calling done.
 */
#include "render/picture_reads.h"

namespace render {

picture_reads::~picture_reads() { clear(); }

// Succeeds only when the region's last wish is this very key, and erases the wish, so a second
// call with the same key returns false.
bool picture_reads::taken(const void* region, const QString& key) {
    const auto it = wanted_.find(region);
    if (it == wanted_.end() || it->second != key) return false;
    wanted_.erase(it);
    return true;
}

void picture_reads::clear() {
    waiting_.clear();  // each job ends its child
    wanted_.clear();
    queue_.clear();
    // The count goes to 0 with the jobs; a later finished signal for a dropped key finds nothing
    // in waiting_ and returns before touching it.
    running_ = 0;
}

void picture_reads::start(const QString& key, const QString& path, int frame, QSize shown) {
    if (under_way(key)) return;
    waiting w;
    w.request.path = path;
    w.request.frame = frame;
    w.request.shown = shown;
    waiting_.emplace(key, std::move(w));
    queue_.push_back(key);
    run_next();
}

void picture_reads::run_next() {
    while (running_ < kMaxRunning && !queue_.empty()) {
        const QString key = queue_.front();
        queue_.pop_front();
        auto it = waiting_.find(key);
        // A queued key with no waiting entry is skipped without using a slot.
        if (it == waiting_.end()) continue;
        it->second.job = std::make_unique<plat::PictureJob>(it->second.request);
        connect(it->second.job.get(), &plat::PictureJob::finished, this, [this, key] { finished(key); });
        ++running_;
        it->second.job->start();
    }
}

void picture_reads::finished(const QString& key) {
    auto it = waiting_.find(key);
    if (it == waiting_.end() || !it->second.job) return;
    outcome o{key, it->second.request.path, it->second.request.shown, it->second.job->result(), QImage()};
    if (o.result.ok() && !it->second.job->frames().empty()) o.frame = it->second.job->frames().back();
    // An ok result that left no frame becomes failed, so done never gets ok with a null frame.
    if (o.result.ok() && o.frame.isNull()) o.result.status = plat::picture_status::failed;
    // The job goes once its signal has returned.
    it->second.job.release()->deleteLater();
    waiting_.erase(it);
    --running_;
    run_next();
    // The outcome is a copy, so done gets it even though the entry was erased and the next read
    // has started.
    done_(o);
}

}  // namespace render
