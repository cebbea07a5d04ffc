#pragma once
// Reading a workbook with libfreexl, for the "xls_reader" child process only:
// the listing (sheet names and used sizes) and one sheet's cells within the
// import's limits. Nothing here is linked into the editor itself.
#include "platform/xls/sheet_reply.h"

namespace xls {

workbook_listing listWorkbook(const QString& path);
sheet_reply readWorkbookSheet(const QString& path, int index);

}  // namespace xls
