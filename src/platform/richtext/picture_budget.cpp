/*
 * Keeps every decoded picture in one process-wide list under one mutex, most recently used first,
 * with a byte count of those pictures and of the room set aside for reads under way. A PictureHold
 * shares ownership of a list entry, so an entry whose use count is above one is held, and trim
 * never drops it. Every HeldPictures call, and the making and giving back of each PictureRoom,
 * take the same mutex. Refusals sit in a second list kept in the same order and bounded in length.
 */
#include "platform/richtext/picture_budget.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <set>

namespace richtext {

struct HeldPicture {
    QString key;
    QImage image;
};

namespace {

// Refusals are small: a bound on their number is enough.
constexpr size_t kMaxRefusals = 1024;

struct Budget {
    std::mutex mutex;
    std::list<std::shared_ptr<HeldPicture>> pictures;  // most recently used first
    qint64 bytes = 0;                                  // of the pictures
    qint64 reserved = 0;                               // set aside for reads under way
    // Most recently asked or told first; a key appears at most once, since rememberRefusal drops
    // any older entry for it before adding.
    std::list<std::pair<QString, plat::picture_result>> refusals;
};

// Never destroyed: holds and rooms may outlive the program's statics.
Budget& budget() {
    static Budget* b = new Budget;
    return *b;
}

// The budget's own reference is one; a hold is another.
bool held(const std::shared_ptr<HeldPicture>& p) { return p.use_count() > 1; }

// Under the lock: pictures nothing holds go, the least recently used
// first, while the budget is passed.
void trim(Budget& b) {
    // Walks back from the least recently used end; erase returns the entry after the one dropped,
    // so the next step back reaches the one before it. It stops at the front even when held
    // pictures keep the count past the budget.
    auto it = b.pictures.end();
    while (it != b.pictures.begin() && b.bytes + b.reserved > kPictureBudget) {
        --it;
        if (held(*it)) continue;
        b.bytes -= (*it)->image.sizeInBytes();
        it = b.pictures.erase(it);
    }
}

std::list<std::shared_ptr<HeldPicture>>::iterator lookUp(Budget& b, const QString& key) {
    return std::find_if(b.pictures.begin(), b.pictures.end(), [&](const auto& p) { return p->key == key; });
}

}  // namespace

const QImage& PictureHold::image() const {
    // A static null image, so an empty hold can still return a reference.
    static const QImage none;
    return held_ ? held_->image : none;
}

PictureRoom::PictureRoom(qint64 bytes) {
    Budget& b = budget();
    std::lock_guard<std::mutex> lock(b.mutex);
    // Counted before trim, so pictures nothing holds make way for the read at once.
    b.reserved += bytes;
    trim(b);
    // The deleter gives the bytes back when the last copy of this room goes, so copies share one
    // reservation and it is returned once.
    bytes_ = std::shared_ptr<qint64>(new qint64(bytes), [](qint64* set) {
        Budget& b = budget();
        std::lock_guard<std::mutex> lock(b.mutex);
        b.reserved -= *set;
        delete set;
    });
}

qint64 PictureRoom::bytes() const { return bytes_ ? *bytes_ : 0; }

PictureHold HeldPictures::find(const QString& key) {
    Budget& b = budget();
    std::lock_guard<std::mutex> lock(b.mutex);
    PictureHold hold;
    const auto it = lookUp(b, key);
    if (it == b.pictures.end()) return hold;
    // Moved to the front, so it is the last unheld picture trim would drop.
    b.pictures.splice(b.pictures.begin(), b.pictures, it);
    hold.held_ = b.pictures.front();
    return hold;
}

PictureHold HeldPictures::put(const QString& key, QImage image) {
    Budget& b = budget();
    std::lock_guard<std::mutex> lock(b.mutex);
    PictureHold hold;
    // The picture already there wins; `image` is dropped and never counted.
    if (const auto it = lookUp(b, key); it != b.pictures.end()) {
        b.pictures.splice(b.pictures.begin(), b.pictures, it);
        hold.held_ = b.pictures.front();
        return hold;
    }
    b.bytes += image.sizeInBytes();
    b.pictures.push_front(std::make_shared<HeldPicture>(HeldPicture{key, std::move(image)}));
    // The hold exists before trim runs, so held() sees the new entry and its own put never drops
    // it.
    hold.held_ = b.pictures.front();
    trim(b);
    return hold;
}

bool HeldPictures::has(const QString& key) {
    Budget& b = budget();
    std::lock_guard<std::mutex> lock(b.mutex);
    return lookUp(b, key) != b.pictures.end();
}

qint64 HeldPictures::roomFor(const std::vector<const PictureHold*>& own) {
    Budget& b = budget();
    std::lock_guard<std::mutex> lock(b.mutex);
    std::set<const HeldPicture*> mine;
    qint64 ownBytes = 0, others = 0;
    // The set makes a picture this holder holds through several holds count once.
    for (const PictureHold* h : own)
        if (*h && mine.insert(h->held_.get()).second) ownBytes += h->bytes();
    for (const auto& p : b.pictures)
        if (held(p) && !mine.count(p.get())) others += p->image.sizeInBytes();
    // With own 100 MB, others 300 MB and 50 MB reserved, this is min(256 - 100, 512 - 300 - 50 -
    // 100) = 62 MB; a negative result becomes 0.
    return std::max<qint64>(
        0, std::min(kDocumentPictureShare - ownBytes, kPictureBudget - others - b.reserved - ownBytes));
}

bool HeldPictures::refusal(const QString& key, plat::picture_result* out) {
    Budget& b = budget();
    std::lock_guard<std::mutex> lock(b.mutex);
    for (auto it = b.refusals.begin(); it != b.refusals.end(); ++it) {
        if (it->first != key) continue;
        // splice keeps `it` valid, so the entry is read at its new place at the front.
        b.refusals.splice(b.refusals.begin(), b.refusals, it);
        *out = it->second;
        return true;
    }
    return false;
}

void HeldPictures::rememberRefusal(const QString& key, const plat::picture_result& result) {
    Budget& b = budget();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.refusals.remove_if([&](const auto& r) { return r.first == key; });
    b.refusals.emplace_front(key, result);
    // Entries come one at a time, so dropping one from the back keeps the list at kMaxRefusals.
    if (b.refusals.size() > kMaxRefusals) b.refusals.pop_back();
}

qint64 HeldPictures::bytes() {
    Budget& b = budget();
    std::lock_guard<std::mutex> lock(b.mutex);
    return b.bytes + b.reserved;
}

qint64 HeldPictures::heldBytes() {
    Budget& b = budget();
    std::lock_guard<std::mutex> lock(b.mutex);
    qint64 bytes = 0;
    for (const auto& p : b.pictures)
        if (held(p)) bytes += p->image.sizeInBytes();
    return bytes;
}

void HeldPictures::forget() {
    Budget& b = budget();
    std::lock_guard<std::mutex> lock(b.mutex);
    // Held pictures stay, and so do their bytes.
    b.pictures.remove_if([&](const auto& p) {
        if (held(p)) return false;
        b.bytes -= p->image.sizeInBytes();
        return true;
    });
    b.refusals.clear();
}

}  // namespace richtext
