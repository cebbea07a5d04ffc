#pragma once
// Qt values as text in a failure's message, not as bytes: put before every
// test source (tests/common/CMakeLists.txt), so that gtest finds them by
// argument lookup wherever it prints one.
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i) *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *os << '}';
}

inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << " x " << s.height(); }

// Bytes may be a whole picture: their size and how they begin.
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << b.size() << " bytes: " << (b.size() > 64 ? b.left(64).toHex(' ') + " ..." : b.toHex(' ')).toStdString();
}
