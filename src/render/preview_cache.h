#pragma once
// Content files already drawn for a preview, so that redrawing a screen does
// not load and lay out every document and picture again. An entry is keyed
// by the file's identity (path, device, inode, size, modification and change
// times to the nanosecond) and the drawing's parameters, so a file saved,
// replaced or touched since is drawn anew. Bounded: the least recently used
// entries go when there are more than 256 or their pictures pass 16 MiB.
#include <QImage>
#include <QString>
#include <functional>
#include <initializer_list>
#include <list>

namespace render {

class preview_cache {
public:
    struct entry {
        int count = 0;   // the file's page (or character) count
        QImage picture;  // what was drawn (null for a count alone)
        // Why a picture, or pictures of a document, could not be read: put
        // into words when told, in the windows' language of that moment.
        std::function<QString()> refusal;
    };

    // The key of a drawing of the file at `path` with the parameters; empty
    // when the file cannot be looked at (nothing is cached then).
    static QString key_of(const QString& path, std::initializer_list<int> params);

    // The entry under the key (which must not be empty), or null.
    const entry* find(const QString& key);
    void put(const QString& key, entry e);
    void drop(const QString& key);
    void clear();

private:
    struct item {
        QString key;
        entry value;
    };
    static qint64 bytes_of(const entry& e) { return e.picture.sizeInBytes(); }
    void trim();

    std::list<item> items_;  // most recently used first
    qint64 bytes_ = 0;
};

}  // namespace render
