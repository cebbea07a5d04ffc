#include "render/document_reads.h"

namespace render {

document_reads::~document_reads() { clear(); }

bool document_reads::taken(const void* region, const QString& key) {
    const auto it = wanted_.find(region);
    if (it == wanted_.end() || it->second != key) return false;
    wanted_.erase(it);
    return true;
}

void document_reads::clear() {
    running_.clear();  // each ends its children
    over_.clear();
    wanted_.clear();
}

void document_reads::start(const QString& key, const QString& path, std::vector<richtext::PictureWant> wants) {
    if (asked(key)) return;
    auto reads = std::make_unique<richtext::PictureReads>(nullptr, std::move(wants));
    richtext::PictureReads* r = reads.get();
    connect(r, &richtext::PictureReads::finished, this, [this, key, path] {
        const auto it = running_.find(key);
        if (it == running_.end()) return;
        outcome o{key, path, {}};
        for (const auto& [order, why] : it->second->failures())
            o.refusals << QStringLiteral("%1: %2").arg(richtext::documentPictureName(order, path), why);
        // The reads go once their signal has returned.
        it->second.release()->deleteLater();
        running_.erase(it);
        over_.insert(key);
        done_(o);
    });
    running_.emplace(key, std::move(reads));
    r->start();
}

}  // namespace render
