#pragma once
// Locks that the system lets go of when the program ends in any way (also
// when it is killed), so that no stale lock is ever left behind; programs
// started from this one do not inherit them.
//
// Every copy finds each of them, however it reaches the folder (a link, a
// name in bytes that are no text) and whatever its rights there: the lock is
// on a file of the machine's lock folder ("/run/lock", else "/tmp") named by
// the folder's device and inode, which a copy takes also where it cannot read
// the folder (mode 0333) or the folder's file system has no locks. Copies on
// other machines sharing the folder find the lock on a file in the folder
// itself, taken beside it wherever that file system locks files. A lock that
// cannot be had at all is said, never passed over.
//
// FolderLock: one running copy of the program per program folder, as two
// copies would write each other's play files in "tmp/". The file in the
// folder is ".instance.lock", which stays; held while the object lives.
//
// SaveLock: the few moments of a check of a file and the save over it that
// follows, taken by every copy that saves that file (the project file, which
// two copies started from different folders may share). The file in the
// folder is the saved file itself, so that nothing is left beside the
// operator's files; a save that put another file under its name meanwhile
// is waited out and the new one locked. The wait is a moment by default: a
// save holds the lock for milliseconds, and a copy stopped within one
// (SIGSTOP) would hold the waiter's window for as long.
#include <QString>

namespace plat {

class FolderLock {
public:
    enum class State {
        Held,        // this object holds the lock
        Taken,       // another running program holds it
        Unavailable  // no lock can be had (error() says why)
    };

    explicit FolderLock(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }
    QString error() const { return error_; }
    QString file() const { return file_; }

private:
    int machine_fd_ = -1;
    QByteArray machine_name_;
    int fd_ = -1;
    State state_ = State::Unavailable;
    QString file_;
    QString error_;
};

class SaveLock {
public:
    // `file` by its real path (file_names.h: real_file_path).
    explicit SaveLock(const QString& file, int wait_ms = 500);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    bool held() const { return machine_fd_ >= 0; }
    // Another program held the lock for the whole wait.
    bool busy() const { return busy_; }
    // Why no lock could be had (an errno value), 0 when it was, or when it
    // was busy, or when the file's folder is not there (the save then fails
    // with its own reason).
    int failure() const { return failure_; }

private:
    int machine_fd_ = -1;
    QByteArray machine_name_;
    int file_fd_ = -1;
    bool busy_ = false;
    int failure_ = 0;
};

}  // namespace plat
