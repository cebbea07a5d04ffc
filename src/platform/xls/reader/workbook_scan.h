#pragma once
// A look at a workbook's own records before libfreexl is given the file, in
// the "xls_reader" child: the compound file's "Workbook" (or "Book") stream
// and its BIFF records are read here without the library.
//
// - password: the workbook globals carry a FILEPASS record, so the cells
//   are encrypted. libfreexl answers such a file without a handle, and so it
//   answers valid files it cannot read (a long string, cells outside the
//   sheet's dimensions): only this record tells the two apart.
// - impossible_date: a number cell in a date or time format holds a day
//   beyond 9999-12-31 (serial 2958465). libfreexl converts dates day by day
//   while it opens a file, about a second and a half per such cell, so these
//   are refused before it runs.
// - long_shared_string: a shared string whose characters run on across two
//   record boundaries or more, which libfreexl misreads
//   (shared_strings_scan.h).
//
// - what the file is: a compound file holding a workbook stream that starts
//   with a workbook's first record; a zip archive (an .xlsx workbook, or
//   any other), or something else that is no compound file; a compound file
//   without a workbook; or one that is damaged: its tables cannot be read,
//   or the workbook's chain of sectors ends before its size, or the stream
//   does not start as a workbook does.
//
// Anything unreadable ends the look with what was found so far. Sectors of
// 512 and of 4096 bytes are read. No part
// of the file is read twice (a chain that comes back to a sector already
// taken ends there), and besides the allocation table, 4 bytes a sector,
// the look keeps one record at a time.
#include <QIODevice>

namespace xls {

struct workbook_scan {
    enum class file_kind { workbook, zip, not_compound, no_workbook, damaged };
    file_kind kind = file_kind::workbook;
    bool password = false;
    bool impossible_date = false;
    bool long_shared_string = false;
};

// With `stream`, the workbook stream's bytes are kept there too.
workbook_scan scanWorkbook(QIODevice& file, QByteArray* stream = nullptr);

}  // namespace xls
