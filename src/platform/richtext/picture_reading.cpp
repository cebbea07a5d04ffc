/*
 * Works out which pictures a document still needs read, and at what size, then carries each read
 * into the document's picture store and the shared picture budget. picturesToRead finds the
 * largest size each stored picture is shown at and shrinks those sizes with plan when the
 * document's room is short. It takes whatever the budget already holds or has refused under the
 * same key, and sets room aside for the rest. Those wants are read either in turn by readPictures
 * or as background jobs, a few at once, by PictureReads, and both hand each result to
 * takePictureRead. pictureReport then gathers one intake's refusals and reduced pictures into
 * lines for the user.
 */
#include "platform/richtext/picture_reading.h"

#include "platform/file_failure.h"
#include "platform/richtext/picture_store.h"

#include <QTextFormat>
#include <algorithm>
#include <cmath>

namespace richtext {

namespace {

// Four bytes a pixel, and an invalid size costs nothing; for example, 1000x500 gives 2,000,000.
qint64 bytesOf(QSize s) { return s.isValid() ? qint64(s.width()) * s.height() * 4 : 0; }

QSize scaledBy(QSize s, double factor) {
    // Floors each side and keeps at least one pixel, so a factor of 0 gives 1x1.
    return QSize(std::max(1, int(std::floor(s.width() * factor))), std::max(1, int(std::floor(s.height() * factor))));
}

// What the picture costs the budget held at `size`: nothing when some
// document holds it so already, or it is kept there.
qint64 costOf(const PictureWant& w, QSize size) {
    return HeldPictures::has(pictureReadKey(w.name, size)) ? 0 : bytesOf(size);
}

// The size each waiting picture is held at: see the header.
void plan(std::vector<PictureWant>& wants, const std::map<QString, QSize>& shown, qint64 room) {
    qint64 natural = 0, needed = 0;
    std::vector<qint64> need(wants.size());
    for (size_t i = 0; i < wants.size(); ++i) {
        PictureWant& w = wants[i];
        const QSize s = shown.count(w.name) ? shown.at(w.name) : w.natural;
        // Starts at the largest shown size, clamped on each side into 1..natural, so a picture
        // shown larger than it is is never enlarged.
        w.held = QSize(std::clamp(s.width(), 1, w.natural.width()), std::clamp(s.height(), 1, w.natural.height()));
        natural += costOf(w, w.natural);
        need[i] = bytesOf(w.held);
        needed += costOf(w, w.held);
    }
    // First choice: every picture at its natural size, counting only those not already in the
    // budget at that size.
    if (natural <= room) {
        for (PictureWant& w : wants) w.held = w.natural;
        return;
    }
    // Second choice: the shown sizes as they are.
    if (needed <= room) return;
    // The level at which the pictures that need more than it share what is left.
    std::vector<size_t> order(wants.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return need[a] < need[b]; });
    // Example: with a room of 10 MB and needs of 2, 6 and 8 MB, the first share is 10/3, so 2 fits
    // and leaves 8. The next share is 8/2 = 4, and 6 exceeds it, so the level is 4 MB.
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
        // Scaling both sides by sqrt(level/need) brings the area to about `level` bytes, so in the
        // example the 6 and 8 MB pictures become about 4 MB each, 10 MB in all. With no room the
        // level is 0, and such pictures shrink to 1x1.
        wants[i].held = scaledBy(wants[i].held, std::sqrt(double(level) / double(need[i])));
        wants[i].reduced = true;
    }
}

// The room the document has in the budget beside the pictures it holds.
qint64 roomOf(const QTextDocument* doc) {
    std::vector<const PictureHold*> own;
    if (const PictureStore* store = pictureStore(doc))
        for (const auto& [name, p] : store->pictures)
            if (p.hold) own.push_back(&p.hold);
    return HeldPictures::roomFor(own);
}

}  // namespace

int beginPictureIntake(QTextDocument* doc) {
    // Makes the store if there is none yet; each intake gets the next number, which places carry
    // and pictureReport filters by.
    PictureStore* store = pictureStore(doc, true);
    store->counted = 0;
    return ++store->intake;
}

int pictureIntake(const QTextDocument* doc) {
    const PictureStore* store = pictureStore(doc);
    return store ? store->intake : 0;
}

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
        // expandedTo takes the larger of each side, so a picture shown at 100x50 and at 40x80 is
        // read for 100x80.
        most = most.isValid() ? most.expandedTo(s) : s;
    }
    for (const auto& [name, p] : store->pictures) {
        // Skips pictures already held or refused, pictures of unknown natural size and pictures no
        // longer shown.
        if (p.hold || p.refusal || !p.natural.isValid() || !shown.count(name)) continue;
        wants.push_back({name, p.bytes, p.natural, p.natural, false, p.places, {}});
    }
    if (wants.empty()) return wants;
    // Ordered by their places, which is the order they are taken and read in.
    std::sort(wants.begin(), wants.end(),
              [](const PictureWant& a, const PictureWant& b) { return a.places < b.places; });
    const qint64 room = roomOf(doc);
    plan(wants, shown, room);
    // The room is kept only when some picture is reduced, because the report's message quotes it.
    if (std::any_of(wants.begin(), wants.end(), [](const PictureWant& w) { return w.reduced; }))
        store->reducedRoom = room;
    // What is there is held first: room set aside may let go of what
    // nothing holds.
    std::vector<PictureWant> left;
    for (PictureWant& w : wants) {
        StoredPicture& p = store->pictures.at(w.name);
        const QString key = pictureReadKey(w.name, w.held);
        plat::picture_result refused;
        // A hit under the planned key takes the shared copy without any read.
        if (PictureHold held = HeldPictures::find(key)) {
            p.hold = std::move(held);
            p.reduced = w.reduced;
        } else if (HeldPictures::refusal(key, &refused)) {
            p.refusal = PictureRefusal{refused};
        } else {
            left.push_back(std::move(w));
        }
    }
    // Room is set aside only for the pictures really read, each at its held size.
    for (PictureWant& w : left) w.room = PictureRoom(bytesOf(w.held));
    return left;
}

PictureHold takePictureRead(QTextDocument* doc, const PictureWant& want, const ReadPicture& read) {
    const QString key = pictureReadKey(want.name, want.held);
    PictureHold held;
    if (!read.image.isNull())
        held = HeldPictures::put(key, read.image);
    else if (!read.refusal.result.ok() && read.refusal.result.pictures_own() && read.natural.isValid())
        HeldPictures::rememberRefusal(key, read.refusal.result);
    PictureStore* store = pictureStore(doc);
    if (!store) return held;
    const auto it = store->pictures.find(want.name);
    // The store may be gone, or the picture may already hold something; the hold is still returned
    // for the caller to keep.
    if (it == store->pictures.end() || it->second.hold) return held;
    StoredPicture& p = it->second;
    if (!held) {
        p.refusal = read.refusal;
        return held;
    }
    p.hold = held;
    p.reduced = want.reduced;
    // A success clears any earlier refusal.
    p.refusal.reset();
    return held;
}

bool readPictures(QTextDocument* doc, const std::function<bool()>& goes_on) {
    for (PictureWant& w : picturesToRead(doc)) {
        const ReadPicture read = readPicture(w.bytes, w.held, goes_on);
        // A stopped read ends the whole pass; the wants not yet read go with the vector, and their
        // rooms are given back.
        if (read.refusal.result.status == plat::picture_status::stopped) return false;
        w.room = PictureRoom();  // the picture itself counts from now on
        takePictureRead(doc, w, read);
    }
    return true;
}

bool picturesPending(const QTextDocument* doc) {
    const PictureStore* store = pictureStore(doc);
    if (!store) return false;
    // Any stored picture that is neither held nor refused counts, whether shown or not.
    for (const auto& [name, p] : store->pictures)
        if (!p.hold && !p.refusal) return true;
    return false;
}

void notePictureFailure(QTextDocument* doc, const QString& name, const PictureRefusal& why) {
    PictureStore* store = pictureStore(doc);
    if (!store) return;
    const auto it = store->pictures.find(name);
    // A held picture keeps its hold, and the failure is not recorded over it.
    if (it != store->pictures.end() && !it->second.hold) it->second.refusal = why;
}

QString documentPictureName(int number, const QString& document) {
    // Without a document name, the picture is named by its number alone.
    if (document.isEmpty())
        return plat::picture_text("PictureNumber", "picture %1", "第 %1 张图片").arg(QString::number(number));
    return plat::picture_text("DocumentPicture", "picture %1 of %2", "%2 中的第 %1 张图片")
        .arg(QString::number(number), document);
}

QStringList PictureReport::lines(const QString& document) const {
    QStringList out;
    for (const auto& [place, why] : refused)
        out << QStringLiteral("%1: %2").arg(documentPictureName(place.number, document), why.text());
    // Shifting by 20 turns bytes into whole MB, rounding down.
    if (reduced > 0)
        out << plat::picture_text("DocumentPicturesReduced",
                                  "%1: its pictures need more than the %2 MB left for them (all documents' pictures "
                                  "may take %3 MB together, one document's at most %4 MB); %5 of them are shown at "
                                  "reduced detail",
                                  "%1: 其图片需要超过留给它们的 %2 MB（所有文档的图片合计可用 %3 MB，一个文档最多 "
                                  "%4 MB）；其中 %5 张以降低的清晰度显示")
                   .arg(document, QString::number(room >> 20), QString::number(kPictureBudget >> 20),
                        QString::number(kDocumentPictureShare >> 20), QString::number(reduced));
    return out;
}

PictureReport pictureReport(const QTextDocument* doc, int intake) {
    PictureReport report;
    const PictureStore* store = pictureStore(doc);
    if (!store) return report;
    // A negative intake takes in every intake.
    const auto in = [intake](const PicturePlace& place) { return intake < 0 || place.intake == intake; };
    for (const auto& [place, why] : store->dropped) {
        if (!in(place)) continue;
        report.refused[place] = why;
        // readAgain is set by any refusal that is not the picture's own.
        report.readAgain = report.readAgain || !why.picturesOwn();
    }
    for (const auto& [name, p] : store->pictures) {
        if (std::none_of(p.places.begin(), p.places.end(), in)) continue;
        if (p.refusal) {
            for (const PicturePlace& place : p.places)
                if (in(place)) report.refused[place] = *p.refusal;
            report.readAgain = report.readAgain || !p.refusal->picturesOwn();
        }
        // Only reduced pictures that did end up held are counted.
        if (p.reduced && p.hold) ++report.reduced;
    }
    report.room = store->reducedRoom;
    return report;
}

QStringList pictureRefusals(const QTextDocument* doc, const QString& document) {
    return pictureReport(doc).lines(document);
}

QStringList documentNotes(const QTextDocument* doc, const QString& document, const QString& damage) {
    QStringList lines;
    if (!damage.isEmpty()) lines << plat::failure_text(document, damage);
    return lines + pictureRefusals(doc, document);
}

QImage fitPictureToBudget(const QTextDocument* doc, QImage picture, qint64* room) {
    // A picture added beyond the budget still keeps some detail.
    const qint64 left = std::max(roomOf(doc), kPictureBudget / 128);
    if (room) *room = left;
    const qint64 bytes = bytesOf(picture.size());
    if (bytes <= left) return picture;
    // Example: a 4000x3000 picture is 48,000,000 bytes; with 12,000,000 left the factor is
    // sqrt(0.25) = 0.5, giving 2000x1500. Both sides share the factor, so ignoring the aspect
    // ratio still keeps it.
    const QSize held = scaledBy(picture.size(), std::sqrt(double(left) / double(bytes)));
    return picture.scaled(held, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void forgetPictureReads() { HeldPictures::forget(); }

// ---- off the window's thread ------------------------------------------------

PictureReads::PictureReads(QTextDocument* doc, std::vector<PictureWant> wants, QObject* parent)
    : QObject(parent), doc_(doc), wants_(std::move(wants)), jobs_(wants_.size()) {}

PictureReads::~PictureReads() { done_ = true; }

void PictureReads::start() {
    runNext();
    // With nothing to read, finished is queued, so it arrives after start returns and reaches
    // connections made right after.
    if (wants_.empty()) QMetaObject::invokeMethod(this, [this] {
        done_ = true;
        emit finished();
    }, Qt::QueuedConnection);
}

void PictureReads::runNext() {
    // At most kMaxRunning jobs run at once, and each finished job calls runNext again to start the
    // next one.
    while (running_ < kMaxRunning && next_ < wants_.size()) {
        const size_t i = next_++;
        const PictureWant& w = wants_[i];
        plat::picture_request request;
        request.bytes = w.bytes;
        request.maxSide = kMaxPictureSide;
        request.maxPixels = kMaxPicturePixels;
        // A size is asked for only when the picture is reduced, so the job decodes at the held
        // size.
        if (w.held != w.natural) request.shown = w.held;
        jobs_[i] = std::make_unique<plat::PictureJob>(request);
        // The captured index ties the job's signal to its want and its slot.
        connect(jobs_[i].get(), &plat::PictureJob::finished, this, [this, i] { jobDone(i); });
        ++running_;
        jobs_[i]->start();
    }
}

void PictureReads::jobDone(size_t i) {
    // Ignored once finished, and for a job already let go.
    if (done_ || !jobs_[i]) return;
    PictureWant& w = wants_[i];
    ReadPicture read;
    read.natural = w.natural;
    read.refusal.result = jobs_[i]->result();
    // The last decoded frame is the picture taken.
    if (read.refusal.result.ok() && !jobs_[i]->frames().empty()) read.image = jobs_[i]->frames().back();
    // A success with no image counts as a failure.
    if (read.refusal.result.ok() && read.image.isNull()) read.refusal.result.status = plat::picture_status::failed;
    if (!read.refusal.result.ok())
        failures_.push_back({w.name, w.places, read.refusal});
    else if (w.reduced)
        ++reduced_;
    // The job goes once its signal has returned.
    jobs_[i].release()->deleteLater();
    // The encoded bytes are not needed once the read is in.
    w.bytes = QByteArray();
    w.room = PictureRoom();  // the picture itself counts from now on
    // The hold is also kept here, so the picture stays even when the store did not take it.
    if (PictureHold held = takePictureRead(doc_, w, read)) holds_.push_back(std::move(held));
    --running_;
    runNext();
    emit pictureIn();
    // finished comes once, when nothing runs and nothing is left to start.
    if (running_ == 0 && next_ >= wants_.size()) {
        done_ = true;
        emit finished();
    }
}

}  // namespace richtext
