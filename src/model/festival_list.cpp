/*
 * Edits a festival list text by splitting it into entries and fields, changing them and joining
 * them back. append and edit write through store, which refuses a result of kFestivalListLimit
 * characters or more. remove writes the joined list without that check.
 */
#include "model/festival_list.h"

#include "model/region_defaults.h"

namespace festival {

QStringList entries(const QString& list) { return split_lines(list); }

QString join(const QStringList& list) {
    QString out;
    // Every entry gets its CR LF, the last one included.
    for (const QString& e : list) out += e + QStringLiteral("\r\n");
    return out;
}

QStringList fields(const QString& entry) {
    if (entry.isEmpty()) return {};
    QStringList parts = entry.split(kSeparator);
    // "a|?|b|?|c|?|" splits into a, b, c and an empty field; only that one trailing empty field is
    // dropped.
    if (parts.size() > 1 && parts.last().isEmpty()) parts.removeLast();
    return parts;
}

int date_value(const QString& field) {
    const QString t = field.trimmed();
    bool ok = false;
    int v = 0;
    // The prefix is matched in either case. "0x0C19" and "3097" both give 3097.
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toInt(&ok, 16);
    else
        v = t.toInt(&ok, 10);
    // row_of shifts this -1 too: (-1 >> 8) & 0xFF and -1 & 0xFF are both 255, so an unreadable
    // date shows as 255 - 255.
    return ok ? v : -1;
}

row row_of(const QString& entry) {
    row r;
    const QStringList f = fields(entry);
    if (f.isEmpty()) return r;
    bool ok = false;
    r.kind = f[0].toInt(&ok);
    if (!ok) r.kind = -1;
    if (f.size() < 2) return r;
    const int m = date_value(f[1]);
    // Example: 0x0C19 gives month 12 and day 25.
    r.month = (m >> 8) & 0xFF;
    r.day = m & 0xFF;
    if (f.size() > 2) r.text = f[2];
    return r;
}

bool text_allowed(const QString& text) {
    if (text.size() > kTextLimit || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) return false;
    // Between its separators the text must stay one field: "a|?" or "?|" at
    // an end would join with them into another separator.
    return (kSeparator + text + kSeparator).split(kSeparator) == QStringList{QString(), text, QString()};
}

namespace {
outcome store(QString* list, const QStringList& all) {
    const QString text = join(all);
    // The length includes the CR LF of every entry.
    if (text.size() >= kFestivalListLimit) return outcome::too_long;
    *list = text;
    return outcome::changed;
}
}  // namespace

// Added entries are not checked against text_allowed here; only the total length is checked.
outcome append(QString* list, const QStringList& added) { return store(list, entries(*list) + added); }

outcome remove(QString* list, int index) {
    QStringList all = entries(*list);
    if (index < 0 || index >= all.size()) return outcome::unchanged;
    all.removeAt(index);
    *list = join(all);
    return outcome::changed;
}

outcome edit(QString* list, int index, field_kind which, const QString& value) {
    QStringList all = entries(*list);
    if (index < 0 || index >= all.size()) return outcome::unchanged;
    QStringList f = fields(all[index]);
    // Entries with fewer than three fields are left alone, so f[2] below always exists.
    if (f.size() <= 2) return outcome::unchanged;
    switch (which) {
    case field_kind::kind:
        // The kind is stored as given, without checking that it is a number.
        f[0] = value;
        break;
    case field_kind::month:
    case field_kind::day: {
        const int date = date_value(f[1]);
        const int part = value.toInt();
        // A non-numeric value gives 0 from toInt and is refused.
        if (date < 0 || part < 1 || part > 255) return outcome::unchanged;
        // Example: date 3097 (0x0C19) with month 3 gives (3097 & ~0xFF00) | 0x300 = 793 (0x0319).
        // Bits above 16 are kept.
        const int updated = which == field_kind::month ? (date & ~0xFF00) | (part << 8) : (date & ~0xFF) | part;
        f[1] = QString::number(updated);
        break;
    }
    case field_kind::text:
        if (!text_allowed(value)) return outcome::unchanged;
        f[2] = value;
        break;
    }
    QString entry;
    // Every field, including any beyond the third, is followed by a separator, so the rebuilt
    // entry ends in "|?|".
    for (const QString& part : f) entry += part + kSeparator;
    all[index] = entry;
    return store(list, all);
}

}  // namespace festival
