#include "workbook_waits.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

namespace testsupport {

namespace {

// Far beyond the reader's own time limit.
constexpr int kBoundMs = 3 * xls::kReaderTimeoutMs;

// Runs `start` and waits for the read it began. The result is queued as the
// read ends, so once the workbook is no longer busy one round of events
// brings it, or nothing when the read was closed.
template <typename Start>
bool finishes(xls::Workbook& book, QString* error, Start start) {
    QSignalSpy finished(&book, &xls::Workbook::finished);
    if (!start()) return false;
    const bool ended = QTest::qWaitFor([&] { return !book.busy(); }, kBoundMs);
    QCoreApplication::processEvents();
    QString text;
    if (!finished.isEmpty()) {
        if (finished[0][0].value<xls::Workbook::outcome>() == xls::Workbook::outcome::done) return true;
        text = finished[0][1].toString();
    } else {
        text = ended ? QStringLiteral("the read was closed") : QStringLiteral("no answer from the reader");
    }
    if (error) *error = text;
    return false;
}

}  // namespace

bool openWorkbook(xls::Workbook& book, const QString& path, QString* error) {
    return finishes(book, error, [&] {
        book.startOpen(path);
        return true;
    });
}

bool readSheet(xls::Workbook& book, int index, xls::Sheet* sheet, QString* error) {
    *sheet = xls::Sheet{};
    if (!finishes(book, error, [&] { return book.startReadSheet(index, error); })) return false;
    *sheet = book.takeSheet();
    return true;
}

bool readSheetFile(const QString& path, int index, xls::Sheet* sheet, QString* error) {
    xls::Workbook book;
    *sheet = xls::Sheet{};
    return openWorkbook(book, path, error) && readSheet(book, index, sheet, error);
}

}  // namespace testsupport
