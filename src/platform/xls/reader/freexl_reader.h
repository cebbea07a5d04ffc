#pragma once
// Reading a workbook with libfreexl, for the "xls_reader" child process only:
// the listing (sheet names and used sizes) and one sheet's cells within the
// import's limits. Nothing here is linked into the editor itself.
#include "platform/xls/sheet_reply.h"

namespace xls {

// The workbook is read from the regular file open at `fd`, which stays open.
workbook_listing listWorkbook(int fd);
sheet_reply readWorkbookSheet(int fd, int index);

}  // namespace xls
