#include "platform/richtext/picture_reading.h"

#include "platform/file_failure.h"
#include "platform/richtext/picture_store.h"

#include <QTextFormat>
#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>

namespace richtext {

namespace {

qint64 bytesOf(QSize s) { return s.isValid() ? qint64(s.width()) * s.height() * 4 : 0; }

// What was read, by picture and size held: shared by the documents that
// hold the same picture, and what is the picture's own refusal.
class SharedReads {
public:
    struct Entry {
        QImage image;
        plat::picture_result refused;  // the picture's own refusal when image is null
    };
    bool find(const QString& key, Entry* out) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (it->first != key) continue;
            items_.splice(items_.begin(), items_, it);
            *out = it->second;
            return true;
        }
        return false;
    }
    void put(const QString& key, Entry e) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if (it->first == key) {
                bytes_ -= it->second.image.sizeInBytes();
                items_.erase(it);
                break;
            }
        bytes_ += e.image.sizeInBytes();
        items_.emplace_front(key, std::move(e));
        while (bytes_ > kDocumentPictureBudget && items_.size() > 1) {
            bytes_ -= items_.back().second.image.sizeInBytes();
            items_.pop_back();
        }
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        items_.clear();
        bytes_ = 0;
    }

private:
    std::mutex mutex_;
    std::list<std::pair<QString, Entry>> items_;  // most recently used first
    qint64 bytes_ = 0;
};

SharedReads& sharedReads() {
    static SharedReads reads;
    return reads;
}

QString readKey(const PictureWant& w) {
    return QStringLiteral("%1@%2x%3").arg(w.name, QString::number(w.held.width()), QString::number(w.held.height()));
}

QSize scaledBy(QSize s, double factor) {
    return QSize(std::max(1, int(std::floor(s.width() * factor))), std::max(1, int(std::floor(s.height() * factor))));
}

// The size each waiting picture is held at: see the header.
void plan(std::vector<PictureWant>& wants, const std::map<QString, QSize>& shown, qint64 room) {
    qint64 natural = 0, needed = 0;
    std::vector<qint64> need(wants.size());
    for (size_t i = 0; i < wants.size(); ++i) {
        PictureWant& w = wants[i];
        const QSize s = shown.count(w.name) ? shown.at(w.name) : w.natural;
        w.held = QSize(std::clamp(s.width(), 1, w.natural.width()), std::clamp(s.height(), 1, w.natural.height()));
        natural += bytesOf(w.natural);
        needed += need[i] = bytesOf(w.held);
    }
    if (natural <= room) {
        for (PictureWant& w : wants) w.held = w.natural;
        return;
    }
    if (needed <= room) return;
    // The level at which the pictures that need more than it share what is left.
    std::vector<size_t> order(wants.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return need[a] < need[b]; });
    qint64 left = std::max<qint64>(room, 0), level = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const qint64 share = left / qint64(order.size() - k);
        if (need[order[k]] > share) {
            level = share;
            break;
        }
        left -= need[order[k]];
    }
    for (size_t i = 0; i < wants.size(); ++i) {
        if (need[i] <= level) continue;
        wants[i].held = scaledBy(wants[i].held, std::sqrt(double(level) / double(need[i])));
        wants[i].reduced = true;
    }
}

}  // namespace

std::vector<PictureWant> picturesToRead(QTextDocument* doc) {
    std::vector<PictureWant> wants;
    PictureStore* store = pictureStore(doc);
    if (!store) return wants;
    // The largest size each picture is shown at; one no longer shown is not read.
    std::map<QString, QSize> shown;
    for (const QTextFormat& f : doc->allFormats()) {
        if (!f.isImageFormat()) continue;
        const QTextImageFormat image = f.toImageFormat();
        const auto it = store->pictures.find(image.name());
        if (it == store->pictures.end()) continue;
        const QSize s = shownPictureSize(image, it->second.natural);
        QSize& most = shown[image.name()];
        most = most.isValid() ? most.expandedTo(s) : s;
    }
    qint64 room = kDocumentPictureBudget;
    for (const auto& [name, p] : store->pictures) {
        room -= p.held.sizeInBytes();
        if (!p.held.isNull() || !p.refusal.isEmpty() || !p.natural.isValid() || !shown.count(name)) continue;
        wants.push_back({name, p.bytes, p.natural, p.natural, false, p.order});
    }
    std::sort(wants.begin(), wants.end(), [](const PictureWant& a, const PictureWant& b) { return a.order < b.order; });
    plan(wants, shown, room);
    std::vector<PictureWant> left;
    for (PictureWant& w : wants) {
        SharedReads::Entry known;
        if (!sharedReads().find(readKey(w), &known)) {
            left.push_back(std::move(w));
            continue;
        }
        ReadPicture read;
        read.image = known.image;
        read.natural = w.natural;
        if (known.image.isNull()) {
            read.result = known.refused;
            read.why = plat::picture_reason(known.refused);
        } else {
            read.result.status = plat::picture_status::ok;
            read.result.count = 1;
        }
        takePictureRead(doc, w, read);
    }
    return left;
}

void takePictureRead(QTextDocument* doc, const PictureWant& want, const ReadPicture& read) {
    if (!read.image.isNull())
        sharedReads().put(readKey(want), {read.image, {}});
    else if (!read.result.ok() && read.result.pictures_own() && read.natural.isValid())
        sharedReads().put(readKey(want), {QImage(), read.result});
    PictureStore* store = pictureStore(doc);
    if (!store) return;
    const auto it = store->pictures.find(want.name);
    if (it == store->pictures.end() || !it->second.held.isNull()) return;
    StoredPicture& p = it->second;
    if (read.image.isNull()) {
        p.refusal = read.why.isEmpty() ? plat::picture_reason(read.result) : read.why;
        return;
    }
    p.held = read.image;
    p.reduced = want.reduced;
    p.refusal.clear();
}

bool readPictures(QTextDocument* doc, const std::function<bool()>& goes_on) {
    for (const PictureWant& w : picturesToRead(doc)) {
        const ReadPicture read = readPicture(w.bytes, w.held, goes_on);
        if (read.result.status == plat::picture_status::stopped) return false;
        takePictureRead(doc, w, read);
    }
    return true;
}

bool picturesPending(const QTextDocument* doc) {
    const PictureStore* store = pictureStore(doc);
    if (!store) return false;
    for (const auto& [name, p] : store->pictures)
        if (p.held.isNull() && p.refusal.isEmpty()) return true;
    return false;
}

QString documentPictureName(int order, const QString& document) {
    if (document.isEmpty())
        return plat::picture_text("PictureNumber", "picture %1", "第 %1 张图片").arg(QString::number(order));
    return plat::picture_text("DocumentPicture", "picture %1 of %2", "%2 中的第 %1 张图片")
        .arg(QString::number(order), document);
}

QStringList pictureRefusals(const QTextDocument* doc, const QString& document) {
    const PictureStore* store = pictureStore(doc);
    if (!store) return {};
    std::map<int, QString> refused(store->dropped.begin(), store->dropped.end());
    int reduced = 0;
    for (const auto& [name, p] : store->pictures) {
        if (!p.refusal.isEmpty()) refused.emplace(p.order, p.refusal);
        if (p.reduced && !p.held.isNull()) ++reduced;
    }
    QStringList lines;
    for (const auto& [order, why] : refused)
        lines << QStringLiteral("%1: %2").arg(documentPictureName(order, document), why);
    if (reduced > 0)
        lines << plat::picture_text("DocumentPicturesReduced",
                                    "%1: its pictures need more than the %2 MB a document's pictures may take "
                                    "together; %3 of them are shown at reduced detail",
                                    "%1: 其图片合计需要超过一个文档的图片可用的 %2 MB；其中 %3 张以降低的清晰度显示")
                     .arg(document, QString::number(kDocumentPictureBudget >> 20), QString::number(reduced));
    return lines;
}

QStringList documentNotes(const QTextDocument* doc, const QString& document, const QString& damage) {
    QStringList lines;
    if (!damage.isEmpty()) lines << plat::failure_text(document, damage);
    return lines + pictureRefusals(doc, document);
}

QImage fitPictureToBudget(const QTextDocument* doc, QImage picture) {
    qint64 room = kDocumentPictureBudget;
    if (const PictureStore* store = pictureStore(doc))
        for (const auto& [name, p] : store->pictures) room -= p.held.sizeInBytes();
    // A picture added beyond the budget still keeps some detail.
    room = std::max(room, kDocumentPictureBudget / 64);
    const qint64 bytes = bytesOf(picture.size());
    if (bytes <= room) return picture;
    const QSize held = scaledBy(picture.size(), std::sqrt(double(room) / double(bytes)));
    return picture.scaled(held, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void forgetPictureReads() { sharedReads().clear(); }

// ---- off the window's thread ------------------------------------------------

PictureReads::PictureReads(QTextDocument* doc, std::vector<PictureWant> wants, QObject* parent)
    : QObject(parent), doc_(doc), wants_(std::move(wants)), jobs_(wants_.size()) {}

PictureReads::~PictureReads() { done_ = true; }

void PictureReads::start() {
    runNext();
    if (wants_.empty()) QMetaObject::invokeMethod(this, [this] {
        done_ = true;
        emit finished();
    }, Qt::QueuedConnection);
}

void PictureReads::runNext() {
    while (running_ < kMaxRunning && next_ < wants_.size()) {
        const size_t i = next_++;
        const PictureWant& w = wants_[i];
        plat::picture_request request;
        request.bytes = w.bytes;
        request.maxSide = kMaxPictureSide;
        request.maxPixels = kMaxPicturePixels;
        if (w.held != w.natural) request.shown = w.held;
        jobs_[i] = std::make_unique<plat::PictureJob>(request);
        connect(jobs_[i].get(), &plat::PictureJob::finished, this, [this, i] { jobDone(i); });
        ++running_;
        jobs_[i]->start();
    }
}

void PictureReads::jobDone(size_t i) {
    if (done_ || !jobs_[i]) return;
    const PictureWant& w = wants_[i];
    ReadPicture read;
    read.natural = w.natural;
    read.result = jobs_[i]->result();
    if (read.result.ok() && !jobs_[i]->frames().empty()) read.image = jobs_[i]->frames().back();
    if (read.result.ok() && read.image.isNull()) read.result.status = plat::picture_status::failed;
    if (!read.result.ok()) {
        read.why = plat::picture_reason(read.result);
        failures_[w.order] = read.why;
    }
    // The job goes once its signal has returned.
    jobs_[i].release()->deleteLater();
    wants_[i].bytes = QByteArray();
    takePictureRead(doc_, w, read);
    --running_;
    runNext();
    emit pictureIn();
    if (running_ == 0 && next_ >= wants_.size()) {
        done_ = true;
        emit finished();
    }
}

}  // namespace richtext
