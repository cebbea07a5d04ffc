#include "platform/xls/spreadsheet.h"

#include <QFile>
#include <QTemporaryDir>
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

}  // namespace
