// The festival list: entries, fields, edits and the length limit, with
// texts written out by hand.
#include "model/festival_list.h"
#include "model_fixture.h"

namespace {

using festival::outcome;
const QString kCrLf = QStringLiteral("\r\n");

TEST(FestivalList, AddingToAnEmptyListAndEditingTheDate) {
    QString list;
    EXPECT_EQ(festival::append(&list, {QStringLiteral(u"1|?|0x0101|?|春节")}), outcome::changed);
    EXPECT_EQ(list, QStringLiteral(u"1|?|0x0101|?|春节\r\n"));

    // Month 3: a decimal date and a closing separator.
    EXPECT_EQ(festival::edit(&list, 0, festival::field_kind::month, "3"), outcome::changed);
    EXPECT_EQ(list, QStringLiteral(u"1|?|769|?|春节|?|\r\n"));
    const festival::row r = festival::row_of(festival::entries(list)[0]);
    EXPECT_EQ(r.month, 3);
    EXPECT_EQ(r.day, 1);
    EXPECT_EQ(r.kind, 1);
    EXPECT_EQ(r.text, QStringLiteral(u"春节"));

    // A second edit keeps one closing separator.
    EXPECT_EQ(festival::edit(&list, 0, festival::field_kind::day, "31"), outcome::changed);
    EXPECT_EQ(festival::edit(&list, 0, festival::field_kind::kind, "0"), outcome::changed);
    EXPECT_EQ(festival::edit(&list, 0, festival::field_kind::text, QStringLiteral(u"节")), outcome::changed);
    EXPECT_EQ(list, QStringLiteral(u"0|?|799|?|节|?|\r\n"));
}

TEST(FestivalList, RowsOfOddEntries) {
    struct Case {
        const char16_t* entry;
        int kind, month, day;
        const char16_t* text;
    };
    const Case cases[] = {
        {u"1", 1, 1, 1, u""},                 // no date: 1 - 1
        {u"0|?|0x0C19", 0, 12, 25, u""},      // no text
        {u"7|?|1290|?|x", 7, 5, 10, u"x"},    // decimal date, unknown kind kept as a number
        {u"a|?|0x0203|?|y", -1, 2, 3, u"y"},  // a kind that is no number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.entry).toStdString());
        const festival::row r = festival::row_of(QString::fromUtf16(c.entry));
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.month, c.month);
        EXPECT_EQ(r.day, c.day);
        EXPECT_EQ(r.text, QString::fromUtf16(c.text));
    }
    EXPECT_EQ(festival::date_value("0x0A01"), 0x0A01);
    EXPECT_EQ(festival::date_value("769"), 769);
    EXPECT_EQ(festival::date_value("x"), -1);
}

TEST(FestivalList, EditsThatLeaveTheListAlone) {
    const QString start = QStringLiteral(u"1|?|0x0101\r\n0|?|x|?|a\r\n1|?|0x0101|?|b\r\n");
    struct Case {
        int index;
        festival::field_kind which;
        QString value;
    };
    const Case cases[] = {
        {0, festival::field_kind::text, "t"},       // fewer than three fields
        {1, festival::field_kind::month, "2"},      // a date that is no number
        {2, festival::field_kind::text, "a|?|b"},   // the separator would split the entry
        {2, festival::field_kind::text, "a\r\nb"},  // a line break would too
        {2, festival::field_kind::text, "a|?"},     // with the closing separator: "a|?|?|"
        {2, festival::field_kind::text, QString(65, 'x')},
        {3, festival::field_kind::text, "t"},  // no such entry
        {-1, festival::field_kind::text, "t"},
    };
    for (const Case& c : cases) {
        QString list = start;
        EXPECT_EQ(festival::edit(&list, c.index, c.which, c.value), outcome::unchanged) << c.index;
        EXPECT_EQ(list, start);
    }
    QString list = start;
    EXPECT_EQ(festival::remove(&list, 3), outcome::unchanged);
    EXPECT_EQ(festival::remove(&list, 1), outcome::changed);
    EXPECT_EQ(list, QStringLiteral(u"1|?|0x0101\r\n1|?|0x0101|?|b\r\n"));
}

TEST(FestivalList, TheLengthLimitHoldsForAdditionsAndEdits) {
    // 125 entries of 16 characters with their line ends, and one of 28:
    // 2028 characters, the longest list there may be.
    QStringList entries;
    for (int i = 0; i < 125; ++i) entries << QStringLiteral("0|?|0x0101|?|a");
    entries << QStringLiteral("0|?|0x0101|?|") + QString(13, 'b');
    QString list = festival::join(entries);
    ASSERT_EQ(list.size(), 2028);
    const QString full = list;
    EXPECT_EQ(festival::append(&list, {QStringLiteral("1")}), outcome::too_long);
    EXPECT_EQ(festival::edit(&list, 125, festival::field_kind::text, QString(14, 'b')), outcome::too_long);
    EXPECT_EQ(list, full);
    // The date written in decimal gives back the room of the closing separator.
    EXPECT_EQ(festival::edit(&list, 125, festival::field_kind::day, "2"), outcome::changed);
    EXPECT_EQ(list.size(), 2028);
    EXPECT_TRUE(list.endsWith(QStringLiteral("0|?|258|?|bbbbbbbbbbbbb|?|\r\n")));
}

}  // namespace
