#pragma once
// For libfreexl, which misreads a shared string whose characters cross two
// record boundaries or more (shared_strings_scan.h), as any string of more
// than about 16,000 bytes does: the workbook again, every shared string in
// it replaced by its number ("0", "1", ...), short enough for the library,
// while the texts themselves are read here, whole, up to the 32,767
// characters a cell holds. The library reads the rest of the workbook as it
// always does; a cell it gives as shared text is looked up by its number.
//
// The workbook stream changes length where its strings stood, so the
// positions that name what follows (each sheet's in BOUNDSHEET, the row
// blocks' in INDEX) move with it; the stream goes into a compound file of
// 512-byte sectors of its own, at least 4096 bytes long so that it stays
// out of the mini stream.
#include <QByteArray>
#include <QString>
#include <vector>

namespace xls {

struct marked_workbook {
    QByteArray file;  // the compound file for the library
    std::vector<QString> texts;
};

// False when the stream holds no shared strings, or they cannot be read
// whole (the table ends before its strings, or loses its way).
bool markSharedStrings(const QByteArray& stream, marked_workbook* out);

// A compound file holding `stream` as its "Workbook".
QByteArray workbookFile(QByteArray stream);

}  // namespace xls
