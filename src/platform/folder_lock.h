#pragma once
// Locks on folders, which the system lets go of when the program ends in any
// way (also when it is killed), so that no stale lock is ever left behind;
// programs started from this one do not inherit them.
//
// FolderLock: one running copy of the program per program folder, as two
// copies would write each other's play files in "tmp/". The lock is on the
// file ".instance.lock" in the folder, held while the object lives; the file
// itself stays.
//
// FolderMomentLock: the few moments of a check and the save that follows it,
// taken by every copy that saves into the folder (the project file, which two
// copies started from different folders may share). The lock is on the folder
// itself, so that nothing is left beside the operator's files. A file system
// without locks on folders leaves it not held; a lock another program holds
// longer than the wait leaves it not held either, with busy() set. The wait
// is a moment by default: a save holds the lock for milliseconds, and a copy
// stopped within one (SIGSTOP) would hold the waiter's window for as long.
#include <QString>

namespace plat {

class FolderLock {
public:
    enum class State {
        Held,        // this object holds the lock
        Taken,       // another running program holds it
        Unavailable  // the lock file cannot be made or opened (error() says why)
    };

    explicit FolderLock(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }
    QString error() const { return error_; }
    QString file() const { return file_; }

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
    QString file_;
    QString error_;
};

class FolderMomentLock {
public:
    explicit FolderMomentLock(const QString& folder, int wait_ms = 500);
    ~FolderMomentLock();
    FolderMomentLock(const FolderMomentLock&) = delete;
    FolderMomentLock& operator=(const FolderMomentLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Another program held the lock for the whole wait.
    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    bool busy_ = false;
};

}  // namespace plat
