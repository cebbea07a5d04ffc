#pragma once
// Workbook reads waited for, as only tests do: the editor's windows go on
// while the reader child works and take its finished() as it comes. Each
// wait is bounded; a read ended by Workbook::close() or not answered within
// the bound is a failure with its reason.
#include "platform/xls/spreadsheet.h"

namespace testsupport {

bool openWorkbook(xls::Workbook& book, const QString& path, QString* error = nullptr);
bool readSheet(xls::Workbook& book, int index, xls::Sheet* sheet, QString* error = nullptr);
// Opens the file, reads the sheet of that index and closes the file.
bool readSheetFile(const QString& path, int index, xls::Sheet* sheet, QString* error = nullptr);

}  // namespace testsupport
