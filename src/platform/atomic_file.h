#pragma once
// Saving a file so that it is either wholly replaced or left as it was: the
// bytes go to a temporary file in the target's folder, every write is
// checked, the file is synced to the disk (unless the caller says the file is
// scratch), and only then renamed over the target. Any failure (no folder, no
// space, a write, sync or rename error) is reported as "<path>: <the system's
// reason>" (file_failure.h) and leaves the old file, or no file, in place; the
// temporary file is removed. Every writer of the program saves through this.
// Names whose bytes are no UTF-8 are saved under those bytes (file_names.h).
//
// The temporary file is ".<name>.saving-XXXXXX" beside the target (a name
// too long for that is cut and followed by a hash of the whole name). A save
// holds a lock on it until the rename. One left by a program killed before
// its rename is removed at the next save of the same file; one that a save
// still under way holds, in this or another program, is left alone (and on a
// file system without locks, every one is), and of two saves of one file the
// later rename wins. A new file gets the user's usual permissions (0666 less the
// umask); a replaced file keeps the permissions it had. A symbolic link is
// followed: the file it points to is replaced.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>

namespace plat {

// Whether the bytes must reach the disk before the rename. Scratch files that
// are rebuilt on every run (play files, bundles) still never appear half
// written, but skip the sync, which costs milliseconds per file.
enum class Durability { Synced, Scratch };

// The steps every save goes through, told as they are reached to a watcher
// (the tests that kill a save at each): the temporary file made and locked,
// every byte written to it, synced to the disk (Scratch files skip this one),
// renamed over the target.
enum class SaveStep { Opened, Written, Synced, Renamed };
using SaveStepWatcher = void (*)(SaveStep step);
// One watcher for the whole program, called on the saving thread; null, the
// default, tells nobody.
void set_save_step_watcher(SaveStepWatcher watcher);

// Writes `bytes` as the whole file at `path`. False with *error set when the
// file could not be written; the target is then unchanged.
bool write_file_atomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                           Durability durability = Durability::Synced);

// The same for the file `name` in the folder open as `folder` (a descriptor):
// the file goes into that folder whatever is mounted at its path meanwhile.
// A symbolic link named `name` is replaced, not followed. *error names the
// file as `shown`.
bool write_file_atomically_in(int folder, const QByteArray& name, const QByteArray& bytes, const QString& shown,
                              QString* error = nullptr);

// Writes `bytes` as a new file under the first of name(1), name(2), ...
// (names in one folder) where no file stands, never over one, also when
// another program makes one of them meanwhile, on any file system: where it
// cannot rename without replacing nor make hard links, the name is taken by
// an exclusive create first. An empty name ends the list (EEXIST's reason
// then). The path written (the real path: file_names.h), or empty with
// *error.
QString write_new_file_atomically(const std::function<QString(int n)>& name, const QByteArray& bytes,
                                  QString* error = nullptr);

// For writers that stream: open(), write to device(), then commit(). The
// device may seek and read back what was written (a writer that fills in a
// header once the data behind it is known). A file that is destroyed or
// discarded without a successful commit leaves the target unchanged.
class AtomicFile {
public:
    explicit AtomicFile(const QString& path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool open();
    QIODevice* device();
    // Writes what is buffered, syncs and renames over the target; false when
    // any write before it or the commit itself failed.
    bool commit();
    void discard();
    // The failure's text ("<path>: <reason>"), empty before one.
    QString error() const { return error_; }
    QString path() const { return path_; }

private:
    class Stream;
    QString path_;
    QString error_;
    std::unique_ptr<Stream> stream_;
};

}  // namespace plat
