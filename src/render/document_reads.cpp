#include "render/document_reads.h"

namespace render {

document_reads::~document_reads() { clear(); }

bool document_reads::taken(const void* region, const QString& key) {
    const auto it = wanted_.find(region);
    if (it == wanted_.end() || it->second != key) return false;
    wanted_.erase(it);
    return true;
}

bool document_reads::take_over(const QString& key, std::map<QString, richtext::PictureRefusal>* failed) {
    const auto it = over_.find(key);
    if (it == over_.end()) return false;
    *failed = std::move(it->second);
    over_.erase(it);
    return true;
}

void document_reads::clear() {
    running_.clear();  // each ends its children
    over_.clear();
    wanted_.clear();
}

void document_reads::start(const QString& key, const QString& path, std::vector<richtext::PictureWant> wants,
                           richtext::PictureReport known) {
    if (running(key)) return;
    auto reads = std::make_unique<richtext::PictureReads>(nullptr, std::move(wants));
    richtext::PictureReads* r = reads.get();
    connect(r, &richtext::PictureReads::finished, this, [this, key, path] {
        const auto it = running_.find(key);
        if (it == running_.end()) return;
        outcome o{key, path, std::move(it->second.known)};
        std::map<QString, richtext::PictureRefusal>& failed = over_[key];
        for (const richtext::PictureReads::Failure& f : it->second.reads->failures()) {
            failed[f.name] = f.why;
            for (const richtext::PicturePlace& place : f.places) o.report.refused[place] = f.why;
            o.report.readAgain = o.report.readAgain || !f.why.picturesOwn();
        }
        o.report.reduced += it->second.reads->reduced();
        // What was read is held by nothing but the drawings that take it
        // now: they plan as the reads did, so they find it at the sizes read.
        it->second.reads->letGo();
        // The reads go once their signal has returned.
        it->second.reads.release()->deleteLater();
        running_.erase(it);
        done_(o);
    });
    running_.emplace(key, reading_now{std::move(reads), std::move(known)});
    r->start();
}

}  // namespace render
