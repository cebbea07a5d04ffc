// xls_reader FILE [SHEET]: writes the workbook's listing, or the cells of one
// sheet, to standard output in the editor's reply format. FILE "-" is the
// file open as standard input, as the editor hands it over; any other is a
// name, taken as its bytes. Run by the editor as a child, so that a library
// crash on a crafted file ends only this process.
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/xls/reader/freexl_reader.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fputs("usage: xls_reader FILE|- [SHEET]\n", stderr);
        return 2;
    }
    // Opened without waiting: a FIFO is refused by the reader, never waited on.
    const int fd =
        std::strcmp(argv[1], "-") == 0 ? STDIN_FILENO : ::open(argv[1], O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    QByteArray bytes;
    if (argc == 2) {
        bytes = xls::encodeListing(xls::listWorkbook(fd));
    } else {
        bool ok = false;
        const int index = QByteArray(argv[2]).toInt(&ok);
        bytes = xls::encodeSheet(ok ? xls::readWorkbookSheet(fd, index)
                                    : xls::sheet_reply{xls::reply_status::format_error, {}});
    }
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) ? 0 : 1;
}
