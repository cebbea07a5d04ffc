/*
 * Keeps previews in a list ordered by last use, most recent first, with bytes_ the running sum of
 * their picture sizes; find moves a hit to the front, put adds at the front, and trim evicts from
 * the back.
 */
#include "render/preview_cache.h"

#include "platform/file_identity.h"

namespace render {

namespace {
constexpr std::size_t kMaxEntries = 256;
constexpr qint64 kMaxBytes = 16 << 20;
}  // namespace

QString preview_cache::key_of(const QString& path, std::initializer_list<int> params) {
    QString key = plat::fileIdentity(path);
    // No identity gives an empty key, so callers skip the cache.
    if (key.isEmpty()) return key;
    for (int p : params) key += QLatin1Char(':') + QString::number(p);
    // E.g. params {320, 64, 2} give identity + ":320:64:2|" + path.
    return key + QLatin1Char('|') + path;
}

const preview_cache::entry* preview_cache::find(const QString& key) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->key == key) {
            // Moves the node without copying it; the returned pointer stays valid until that entry
            // is dropped or evicted.
            items_.splice(items_.begin(), items_, it);
            return &items_.front().value;
        }
    return nullptr;
}

void preview_cache::put(const QString& key, entry e) {
    // Dropping first keeps one entry per key and the byte sum exact.
    drop(key);
    bytes_ += bytes_of(e);
    items_.push_front({key, std::move(e)});
    trim();
}

void preview_cache::drop(const QString& key) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->key == key) {
            bytes_ -= bytes_of(it->value);
            items_.erase(it);
            return;
        }
}

void preview_cache::clear() {
    items_.clear();
    bytes_ = 0;
}

void preview_cache::trim() {
    // The newest entry always stays, even when alone it passes 16 MiB.
    while (items_.size() > 1 && (items_.size() > kMaxEntries || bytes_ > kMaxBytes)) {
        bytes_ -= bytes_of(items_.back().value);
        items_.pop_back();
    }
}

}  // namespace render
