#pragma once
// Which content a path names now: what is kept from a file (a drawing, a
// decoder half way through) is reused only while this stays the same. The
// device and inode tell a replaced file, the size and the modification and
// change times to the nanosecond one written in place or touched since.
// Names are taken as file_names.h takes them.
#include <QString>

namespace plat {

// Empty when the path names no regular file that can be looked at.
QString fileIdentity(const QString& path);

}  // namespace plat
