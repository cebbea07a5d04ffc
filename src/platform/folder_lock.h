#pragma once
// One running copy of the program per program folder: two copies would write
// each other's play files in "tmp/" and save over each other's projects.
//
// The lock is the system's file lock on ".instance.lock" in the folder, held
// while the object lives; the system lets go of it when the program ends in
// any way (also when it is killed), so no stale lock is ever left behind.
// Programs started from this one do not inherit it. The file itself stays.
#include <QString>

namespace plat {

class FolderLock {
public:
    enum class State {
        Held,       // this object holds the lock
        Taken,      // another running program holds it
        Unavailable // the lock file cannot be made or opened (error() says why)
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

}  // namespace plat
