#pragma once
// The festival list of a festival region: one wide text holding one entry
// per line (each line ends in CR LF), an entry being three fields joined by
// "|?|": the kind ("0" solar, "1" lunar), the date (month x 256 + day, as
// "0xMMDD" or as a decimal number) and the text shown on that day.
//
// Limits: the whole text stays below kFestivalListLimit characters; an
// addition or an edit that would reach it is refused and leaves the text as
// it was. Texts may not hold the field separator or a line break (they would
// split the entry); such a text is refused the same way.
#include <QString>
#include <QStringList>

namespace festival {

constexpr int kFestivalListLimit = 2029;
constexpr int kTextLimit = 64;
inline const QString kSeparator = QStringLiteral("|?|");

// The entries of a list text (empty text: none).
QStringList entries(const QString& list);
// Entries joined back, each followed by CR LF.
QString join(const QStringList& entries);
// The fields of one entry: split at "|?|"; a trailing separator adds no
// empty field, an empty entry has none.
QStringList fields(const QString& entry);

// The number a date field holds: "0x" hexadecimal or decimal; -1 when it is
// neither.
int date_value(const QString& field);

// What a row of the list shows.
struct row {
    int kind = -1;  // -1: not a number
    int month = 1, day = 1;
    QString text;
};
// A row for an entry with at least one field; a date that is missing shows
// as 1 - 1.
row row_of(const QString& entry);

// A text the text box may take: at most kTextLimit characters, no line
// break, and nothing that forms a separator, inside it or together with the
// separators around it.
bool text_allowed(const QString& text);

enum class outcome { changed, unchanged, too_long };

// Appends entries; too_long (list unchanged) when the result would reach the
// limit.
outcome append(QString* list, const QStringList& added);
// Removes entry `index` when the list has it.
outcome remove(QString* list, int index);

enum class field_kind { kind = 0, month, day, text };
// Changes one field of entry `index`: the kind (a number), the month or day
// (1..255, written back as a decimal date; a negative date stays), or the
// text. An entry with fewer than three fields, a refused text, or an index
// outside the list is unchanged; a result at the limit is too_long. The
// rewritten entry ends in "|?|".
outcome edit(QString* list, int index, field_kind which, const QString& value);

}  // namespace festival
