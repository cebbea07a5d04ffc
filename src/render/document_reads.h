#pragma once
// The documents whose pictures region previews are waiting for: each
// document's pictures read by the picture reader (richtext::PictureReads)
// while the window goes on, into the reads the documents share, so that
// the next drawing finds them there. One read per key (the file's identity
// and the drawing's parameters): asking again while it is under way, or once
// it is over, starts nothing, so a picture that cannot be read is not tried
// again until the file changes. `done` is called from the event loop once a
// document's reads are over, with a line for each picture that could not be
// read; clear() and the destructor drop what is under way without calling it.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/richtext/picture_reading.h"

namespace render {

class document_reads : public QObject {
public:
    struct outcome {
        QString key, path;
        QStringList refusals;  // "picture N of <path>: <reason>", one a line
    };
    explicit document_reads(std::function<void(const outcome&)> done) : done_(std::move(done)) {}
    ~document_reads() override;

    void start(const QString& key, const QString& path, std::vector<richtext::PictureWant> wants);
    // Whether the key's reads were started, and whether they are over.
    bool asked(const QString& key) const { return running(key) || over_.count(key) != 0; }
    bool running(const QString& key) const { return running_.count(key) != 0; }
    bool reading() const { return !running_.empty(); }
    // Notes that `region` waits for the reads under `key` (its last wish
    // counts); taken() tells, once, whether it still does.
    void want(const void* region, const QString& key) { wanted_[region] = key; }
    bool taken(const void* region, const QString& key);
    void clear();

private:
    std::function<void(const outcome&)> done_;
    std::map<QString, std::unique_ptr<richtext::PictureReads>> running_;
    std::set<QString> over_;
    std::map<const void*, QString> wanted_;
};

}  // namespace render
