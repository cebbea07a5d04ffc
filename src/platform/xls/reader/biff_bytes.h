#pragma once
// The little-endian numbers of compound files and workbook records.
#include <QByteArray>
#include <QtEndian>

namespace xls {

inline quint16 u16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
inline quint32 u32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }

}  // namespace xls
