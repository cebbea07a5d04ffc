#include "platform/xls/spreadsheet.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/xls/reader/workbook_scan.h"
#include "test_support.h"
#include "workbook_waits.h"

using namespace xls;
using testsupport::openWorkbook;
using testsupport::readSheet;
using testsupport::readSheetFile;

namespace {

QString fixture(const char* name) { return QStringLiteral(LED_SOURCE_DIR "/tests/fixtures/xls/") + name; }

TEST(Spreadsheet, EveryRowIsARecordAndEveryCellItsText) {
    Workbook book;
    ASSERT_TRUE(openWorkbook(book, fixture("records.xls")));
    EXPECT_EQ(book.sheetNames(), QStringList({QStringLiteral("记录"), QStringLiteral("空表"), QStringLiteral("Wide")}));
    Sheet s;
    QString error;
    ASSERT_TRUE(readSheet(book, 0, &s, &error)) << error.toStdString();
    EXPECT_EQ(s.rows, 5);
    EXPECT_EQ(s.columns, 3);
    const std::vector<QStringList> expected = {
        {QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("日期")},
        {QStringLiteral("苹果"), QStringLiteral("12"), QStringLiteral("2024-03-05")},
        {QStringLiteral("香蕉"), QStringLiteral("3.5"), QStringLiteral("2025-12-31")},
        {QStringLiteral("Cherry"), QStringLiteral("-7"), QStringLiteral("1999-01-01")},
        {QString(), QStringLiteral("1234567"), QStringLiteral("文本")},
    };
    EXPECT_EQ(s.cells, expected);
}

// Every cell comes in whole, up to the 32,767 characters the format lets a
// cell hold, in 8 or in 16 bits, whatever number of records its characters
// run across (libfreexl alone takes one boundary, not two), and the cells
// and sheets after it stay where they are.
TEST(Spreadsheet, CellsAsLongAsTheFormatAllowsAreReadWhole) {
    const auto ascii = [](int n) { return QStringLiteral("abcdefghij").repeated(4000).left(n); };
    const auto hanzi = [](int n) { return QStringLiteral("表格文字").repeated(9000).left(n); };
    std::vector<QStringList> others;
    for (int r = 0; r < 700; ++r)
        others.push_back({QStringLiteral("名称%1行文本文本").arg(r, 4, 10, QLatin1Char('0'))});
    others.push_back({QStringLiteral("名").repeated(8300)});
    const struct {
        const char* file;
        std::vector<QStringList> first, second;  // the sheets' cells
    } cases[] = {
        {"cells-of-17000-characters.xls",
         {{ascii(17000), {}}, {QStringLiteral("short"), QStringLiteral("42")}},
         {{hanzi(16000)}, {QStringLiteral("末")}}},
        {"cells-of-32767-characters.xls",
         {{ascii(32767), {}}, {QStringLiteral("short"), QStringLiteral("42")}},
         {{hanzi(32767)}, {QStringLiteral("末")}}},
        {"string-across-one-record-boundary.xls",
         {{QStringLiteral("名称").repeated(4100)}, {QStringLiteral("second")}},
         {}},
        {"long-string.xls", {{QStringLiteral("名称").repeated(4500)}, {QStringLiteral("second")}}, {}},
        {"long-string-after-others.xls", others, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Workbook book;
        QString error;
        ASSERT_TRUE(openWorkbook(book, fixture(c.file), &error)) << error.toStdString();
        Sheet s;
        ASSERT_TRUE(readSheet(book, 0, &s, &error)) << error.toStdString();
        EXPECT_TRUE(s.cells == c.first);
        if (c.second.empty()) continue;
        ASSERT_TRUE(readSheet(book, 1, &s, &error)) << error.toStdString();
        EXPECT_TRUE(s.cells == c.second);
    }
}

// The name is handed to the reader as the open file, never as text: a name
// whose bytes are not UTF-8 (GBK here, as Windows disks and archives bring)
// reaches it whole.
TEST(Spreadsheet, ANameThatIsNotUtf8ReachesTheReaderWhole) {
    QTemporaryDir dir;
    const QByteArray name = QFile::encodeName(dir.path()) + "/\xB1\xED\xB8\xF1.xls";  // "表格" in GBK
    const QByteArray bytes = testsupport::readFile(fixture("records.xls"));
    {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    }
    const QString path = plat::file_name_text(name);
    ASSERT_TRUE(plat::has_foreign_bytes(path));
    Sheet s;
    QString error;
    EXPECT_TRUE(readSheetFile(path, 0, &s, &error)) << error.toStdString();
    EXPECT_EQ(s.rows, 5);
    ::unlink(name.constData());  // QTemporaryDir cannot name it
}

TEST(Spreadsheet, NumbersAsAnOperatorWritesThem) {
    const std::pair<double, const char*> cases[] = {
        {12.0, "12"}, {-7.0, "-7"}, {3.5, "3.5"}, {0.1, "0.1"}, {1e20, "1e+20"}, {-0.001, "-0.001"}, {0.0, "0"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(numberText(v), QString::fromLatin1(text)) << v;
}

TEST(Spreadsheet, RefusalsSayWhy) {
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("notes.xls")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just text, not a workbook\n");
    text.close();

    struct Case {
        QString path;
        int sheet;
        const char* contains;
        bool named;  // the file's own fault, told with its name
    };
    const char* damaged = "the workbook is damaged or cut short";
    const Case cases[] = {
        {fixture("missing.xls"), 0, "No such file", true},
        {dir.path(), 0, "Is a directory", true},
        {text.fileName(), 0, "no Excel 97-2003 workbook", true},
        {fixture("xlsx-named-xls.xls"), 0, "zip archive (as an .xlsx workbook is)", true},
        {fixture("damaged.xls"), 0, damaged, true},
        {fixture("password.xls"), 0, "password", true},
        {fixture("records.xls"), 1, "empty", false},
        {fixture("records.xls"), 2, "too large", false},
        {fixture("records.xls"), 3, "Wrong file format", false},
        // A workbook that libfreexl opens without a handle has no password.
        {fixture("cells-outside-dimensions.xls"), 0, damaged, true},
        {fixture("slow-date-cells.xls"), 0, damaged, true},
        // The same two faults in files of 4096-byte sectors.
        {fixture("password-4096-byte-sectors.xls"), 0, "password", true},
        {fixture("slow-date-cells-4096-byte-sectors.xls"), 0, damaged, true},
        // Within the cell limit, 12.8 million characters.
        {fixture("one-string-in-1600-cells.xls"), 0, "too much text", true},
    };
    for (const Case& c : cases) {
        Sheet s;
        s.rows = 9;
        QString error;
        EXPECT_FALSE(readSheetFile(c.path, c.sheet, &s, &error)) << c.path.toStdString() << " " << c.sheet;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.contains)))
            << c.path.toStdString() << " " << error.toStdString();
        EXPECT_EQ(error.startsWith(c.path + QStringLiteral(": ")), c.named) << error.toStdString();
        EXPECT_EQ(s.rows, 0);
        EXPECT_TRUE(s.cells.empty());
    }
    // The size of a sheet beyond the limit is known without reading it.
    Workbook book;
    ASSERT_TRUE(openWorkbook(book, fixture("records.xls")));
    int rows = 0, columns = 0;
    ASSERT_TRUE(book.sheetSize(2, &rows, &columns));
    EXPECT_EQ(rows, 41);
    EXPECT_EQ(columns, 250);
}

QString script(const QTemporaryDir& dir, const char* name, const QByteArray& body) {
    return testsupport::writeScript(dir.filePath(QString::fromLatin1(name)), body);
}

// A reader child that crashes, hangs up, talks nonsense, fails or writes
// without end is a refused file; the editor itself carries on.
TEST(Spreadsheet, AReaderThatFailsRefusesTheFile) {
    QTemporaryDir dir;
    const QString programs[] = {
        script(dir, "crashes", "kill -SEGV $$"), script(dir, "garbage", "printf 'not a reply'"),
        script(dir, "fails", "exit 3"),          script(dir, "floods", "exec cat /dev/zero"),
        dir.filePath(QStringLiteral("missing")),
    };
    for (const QString& program : programs) {
        qputenv("LED_XLS_READER", program.toLocal8Bit());
        Workbook book;
        QString error;
        EXPECT_FALSE(openWorkbook(book, fixture("records.xls"), &error)) << program.toStdString();
        EXPECT_EQ(error, plat::failure_text(fixture("records.xls"), plat::kSheetReaderFailed));
        EXPECT_FALSE(book.isOpen());
    }
    qunsetenv("LED_XLS_READER");
    // A file that made the library write out of bounds: read or refused, and
    // this process unharmed.
    Sheet s;
    QString error;
    if (!readSheetFile(fixture("crashes-libfreexl.xls"), 0, &s, &error)) {
        EXPECT_FALSE(error.isEmpty());
    }
}

// The reader itself reads only a regular file, through the one descriptor it
// opened: a name that became a FIFO or a folder after the window's check
// is refused at once (a FIFO without a writer would hold an open for ever).
TEST(Spreadsheet, TheReaderReadsOnlyTheRegularFileItOpened) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("book.xls"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString reader = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("xls_reader"));
    struct Case {
        QString path;
        reply_status status;
    };
    for (const Case& c : {Case{fifo, reply_status::not_workbook}, Case{dir.path(), reply_status::not_workbook},
                          Case{fixture("records.xls"), reply_status::ok}}) {
        SCOPED_TRACE(c.path.toStdString());
        QProcess child;
        child.start(reader, {c.path});
        ASSERT_TRUE(child.waitForFinished(30'000)) << "the reader waits";
        workbook_listing listing;
        ASSERT_TRUE(decodeListing(child.readAllStandardOutput(), &listing));
        EXPECT_EQ(listing.status, c.status);
    }
}

// A child that does not end is ended, by the operator or by the time limit,
// and the result comes while the caller's events go on.
TEST(Spreadsheet, AReadThatLastsIsEndedByCancelOrTimeLimit) {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    qputenv("LED_XLS_READER",
            script(dir, "hangs", "echo $$ > '" + pidFile.toLocal8Bit() + "'; exec sleep 60").toLocal8Bit());
    struct Case {
        bool cancel;
        Workbook::outcome result;
        const char* error;
    };
    const QByteArray late = plat::failure_text(fixture("records.xls"), plat::kSheetReaderFailed).toUtf8();
    for (const Case& c :
         {Case{true, Workbook::outcome::cancelled, ""}, Case{false, Workbook::outcome::refused, late.constData()}}) {
        QFile::remove(pidFile);
        Workbook book;
        book.setTimeLimit(c.cancel ? 60'000 : 300);
        QSignalSpy finished(&book, &Workbook::finished);
        book.startOpen(fixture("records.xls"));
        EXPECT_TRUE(book.busy());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(pidFile).size() > 0; }, 10'000));
        QFile f(pidFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const pid_t child = pid_t(f.readAll().trimmed().toInt());
        ASSERT_GT(child, 0);
        if (c.cancel) book.cancel();
        ASSERT_TRUE(finished.wait(30'000));
        EXPECT_FALSE(book.busy());
        EXPECT_EQ(finished[0][0].value<Workbook::outcome>(), c.result);
        EXPECT_EQ(finished[0][1].toString(), QString::fromUtf8(c.error));
        EXPECT_FALSE(book.isOpen());
        EXPECT_NE(::kill(child, 0), 0) << "the child still runs";
    }
    qunsetenv("LED_XLS_READER");
}

// The workbook's own records: a password record, dates beyond the last day
// a workbook can show, which the library would spend seconds on, and shared
// strings it would misread; and what the file is.
TEST(WorkbookScan, FindsPasswordsImpossibleDatesAndLongStrings) {
    struct Case {
        const char* name;
        bool password, impossible_date, long_shared_string;
        workbook_scan::file_kind kind = workbook_scan::file_kind::workbook;
    };
    const Case cases[] = {
        {"records.xls", false, false, false},
        {"cells-of-17000-characters.xls", false, false, true},
        {"xlsx-named-xls.xls", false, false, false, workbook_scan::file_kind::zip},
        {"make_fixtures.py", false, false, false, workbook_scan::file_kind::not_compound},
        {"password.xls", true, false, false},
        {"long-string.xls", false, false, true},
        {"long-string-after-others.xls", false, false, true},
        {"string-across-one-record-boundary.xls", false, false, false},
        {"one-string-in-1600-cells.xls", false, false, false},
        {"cells-outside-dimensions.xls", false, false, false},
        {"slow-date-cells.xls", false, true, false},
        {"damaged.xls", false, false, false, workbook_scan::file_kind::damaged},
        {"password-4096-byte-sectors.xls", true, false, false},
        {"slow-date-cells-4096-byte-sectors.xls", false, true, false},
        {"chains-that-loop.xls", true, false, false},
    };
    for (const Case& c : cases) {
        QFile f(fixture(c.name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        const workbook_scan scan = scanWorkbook(f);
        EXPECT_EQ(scan.password, c.password) << c.name;
        EXPECT_EQ(scan.impossible_date, c.impossible_date) << c.name;
        EXPECT_EQ(scan.long_shared_string, c.long_shared_string) << c.name;
        EXPECT_EQ(scan.kind, c.kind) << c.name;
    }
}

// A file in memory that counts the bytes read from it.
class counting_file : public QBuffer {
public:
    qint64 bytes_read = 0;

protected:
    qint64 readData(char* data, qint64 size) override {
        const qint64 n = QBuffer::readData(data, size);
        bytes_read += std::max<qint64>(n, 0);
        return n;
    }
};

// Whatever its chains say, no part of a file is read twice: in
// chains-that-loop.xls every chain comes back to its start and the mini
// stream claims 2 GB.
TEST(WorkbookScan, ReadsNoPartOfTheFileTwice) {
    const QDir dir(fixture(""));
    const QStringList names = dir.entryList({QStringLiteral("*.xls")}, QDir::Files);
    ASSERT_TRUE(names.contains(QStringLiteral("chains-that-loop.xls")));
    for (const QString& name : names) {
        counting_file file;
        file.setData(testsupport::readFile(dir.filePath(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        scanWorkbook(file);
        EXPECT_GT(file.bytes_read, 0) << name.toStdString();
        EXPECT_LE(file.bytes_read, file.size()) << name.toStdString();
    }
}

TEST(SheetReply, DecodesWhatWasEncodedAndRefusesTheRest) {
    workbook_listing listing{reply_status::ok, {QStringLiteral("记录"), QStringLiteral("Wide")}, {{5, 3}, {41, 250}}};
    workbook_listing back;
    ASSERT_TRUE(decodeListing(encodeListing(listing), &back));
    EXPECT_EQ(back.names, listing.names);
    EXPECT_EQ(back.sizes[1].columns, 250);

    sheet_reply reply{reply_status::ok,
                      {2, 2, {{QStringLiteral("名称"), QString()}, {QStringLiteral("12"), QStringLiteral("x")}}}};
    sheet_reply sheet;
    const QByteArray bytes = encodeSheet(reply);
    ASSERT_TRUE(decodeSheet(bytes, &sheet));
    EXPECT_EQ(sheet.sheet.cells, reply.sheet.cells);

    // Cut short, one byte too many, a string longer than the bytes left, and
    // a sheet beyond the limits.
    QByteArray longer = bytes + '\0';
    QByteArray lying = bytes;
    lying[16] = char(0x7F);  // the first cell's byte length
    sheet_reply big{reply_status::ok, {1, kMaxSheetColumns + 1, {}}};
    sheet_reply no_columns{reply_status::ok, {0x7FFFFFFF, 0, {}}};
    // The characters of all cells together, at the limit and one beyond.
    const QString half(kMaxSheetCharacters / 2, QChar(u'字'));
    sheet_reply full{reply_status::ok, {1, 2, {{half, half}}}};
    ASSERT_TRUE(decodeSheet(encodeSheet(full), &sheet));
    sheet_reply too_much = full;
    too_much.sheet.cells[0][1] += u'x';
    for (const QByteArray& bad : {bytes.left(bytes.size() - 1), longer, lying, encodeSheet(big),
                                  encodeSheet(no_columns), encodeSheet(too_much)}) {
        EXPECT_FALSE(decodeSheet(bad, &sheet));
        EXPECT_TRUE(sheet.sheet.cells.empty());
    }
    EXPECT_FALSE(decodeListing(bytes, &back));
}

}  // namespace
