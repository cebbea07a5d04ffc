#pragma once
// The documents whose pictures region previews are waiting for: each
// document's pictures read by the picture reader (richtext::PictureReads)
// while the window goes on, into the budget the documents share, so that
// the next drawing finds them there. One read per key (the file's identity
// and the drawing's parameters): asking again while it is under way starts
// nothing. Once it is over, the next drawing takes what failed (take_over),
// once: a picture that failed for a reason not its own (time, the reader) is
// read again by the drawing after that. `done` is called from the event loop
// once a document's reads are over, with what became of every picture of
// it that is not shown; clear() and the destructor drop what is under way
// without calling it.
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/richtext/picture_reading.h"

namespace render {

class document_reads : public QObject {
public:
    struct outcome {
        QString key, path;
        richtext::PictureReport report;
    };
    explicit document_reads(std::function<void(const outcome&)> done) : done_(std::move(done)) {}
    ~document_reads() override;

    // Reads `wants`; `known` is what the document told at once (pictures
    // left out, refusals remembered), for the outcome.
    void start(const QString& key, const QString& path, std::vector<richtext::PictureWant> wants,
               richtext::PictureReport known);
    bool running(const QString& key) const { return running_.count(key) != 0; }
    bool reading() const { return !running_.empty(); }
    // Once the reads under `key` are over: true, once, with the pictures
    // that failed, by name.
    bool take_over(const QString& key, std::map<QString, richtext::PictureRefusal>* failed);
    // Notes that `region` waits for the reads under `key` (its last wish
    // counts); taken() tells, once, whether it still does.
    void want(const void* region, const QString& key) { wanted_[region] = key; }
    bool taken(const void* region, const QString& key);
    void clear();

private:
    struct reading_now {
        std::unique_ptr<richtext::PictureReads> reads;
        richtext::PictureReport known;
    };
    std::function<void(const outcome&)> done_;
    std::map<QString, reading_now> running_;
    std::map<QString, std::map<QString, richtext::PictureRefusal>> over_;
    std::map<const void*, QString> wanted_;
};

}  // namespace render
