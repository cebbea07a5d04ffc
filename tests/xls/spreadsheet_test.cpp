#include "platform/xls/spreadsheet.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace xls;

namespace {

QString fixture(const char* name) { return QStringLiteral(LED_SOURCE_DIR "/tests/fixtures/xls/") + name; }

TEST(Spreadsheet, EveryRowIsARecordAndEveryCellItsText) {
    Workbook book;
    ASSERT_TRUE(book.open(fixture("records.xls")));
    EXPECT_EQ(book.sheetNames(), QStringList({QStringLiteral("记录"), QStringLiteral("空表"), QStringLiteral("Wide")}));
    Sheet s;
    QString error;
    ASSERT_TRUE(book.readSheet(0, &s, &error)) << error.toStdString();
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

    const QString format = QStringLiteral("文件格式错误");
    struct Case {
        QString path;
        int sheet;
        const char* contains;
    };
    const Case cases[] = {
        {fixture("missing.xls"), 0, "文件格式错误"}, {text.fileName(), 0, "文件格式错误"},
        {fixture("damaged.xls"), 0, "文件格式错误"}, {fixture("password.xls"), 0, "密码"},
        {fixture("records.xls"), 1, "空"},           {fixture("records.xls"), 2, "太大"},
        {fixture("records.xls"), 3, "文件格式错误"},
    };
    for (const Case& c : cases) {
        Sheet s;
        s.rows = 9;
        QString error;
        EXPECT_FALSE(readSheetFile(c.path, c.sheet, &s, &error)) << c.path.toStdString() << " " << c.sheet;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.contains))) << error.toStdString();
        EXPECT_EQ(s.rows, 0);
        EXPECT_TRUE(s.cells.empty());
    }
    // The size of a sheet beyond the limit is known without reading it.
    Workbook book;
    ASSERT_TRUE(book.open(fixture("records.xls")));
    int rows = 0, columns = 0;
    ASSERT_TRUE(book.sheetSize(2, &rows, &columns));
    EXPECT_EQ(rows, 41);
    EXPECT_EQ(columns, 250);
}

// A reader child that crashes, hangs up, talks nonsense or fails is a refused
// file; the editor itself carries on.
TEST(Spreadsheet, AReaderThatFailsRefusesTheFile) {
    QTemporaryDir dir;
    const auto script = [&](const char* name, const char* body) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("#!/bin/sh\n") + body + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    const QString programs[] = {
        script("crashes", "kill -SEGV $$"),
        script("garbage", "printf 'not a reply'"),
        script("fails", "exit 3"),
        dir.filePath(QStringLiteral("missing")),
    };
    for (const QString& program : programs) {
        qputenv("LED_XLS_READER", program.toLocal8Bit());
        Workbook book;
        QString error;
        EXPECT_FALSE(book.open(fixture("records.xls"), &error)) << program.toStdString();
        EXPECT_EQ(error, QStringLiteral("文件格式错误"));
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
    for (const QByteArray& bad :
         {bytes.left(bytes.size() - 1), longer, lying, encodeSheet(big), encodeSheet(no_columns)}) {
        EXPECT_FALSE(decodeSheet(bad, &sheet));
        EXPECT_TRUE(sheet.sheet.cells.empty());
    }
    EXPECT_FALSE(decodeListing(bytes, &back));
}

}  // namespace
