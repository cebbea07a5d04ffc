#pragma once
// Which content a path names now: what is kept from a file (a drawing, a
// decoder half way through) is reused only while this stays the same. The
// device and inode tell a replaced file, the size and the modification and
// change times to the nanosecond one written in place or touched since.
// Names are taken as file_names.h takes them.
#include <QString>

struct stat;

namespace plat {

// Empty when the path names no regular file that can be looked at.
QString fileIdentity(const QString& path);
// The identity of the regular file `st` was taken of (by fstat on a file
// being read: the identity of what is read, whatever the name names later).
QString fileIdentity(const struct stat& st);

}  // namespace plat
