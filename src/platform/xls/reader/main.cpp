// xls_reader PATH [SHEET]: writes the workbook's listing, or the cells of one
// sheet, to standard output in the editor's reply format. Run by the editor
// as a child, so that a library crash on a crafted file ends only this
// process.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "platform/xls/reader/freexl_reader.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fputs("usage: xls_reader PATH [SHEET]\n", stderr);
        return 2;
    }
    QByteArray bytes;
    if (args.size() == 2) {
        bytes = xls::encodeListing(xls::listWorkbook(args[1]));
    } else {
        bool ok = false;
        const int index = args[2].toInt(&ok);
        bytes = xls::encodeSheet(ok ? xls::readWorkbookSheet(args[1], index)
                                    : xls::sheet_reply{xls::reply_status::format_error, {}});
    }
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) ? 0 : 1;
}
