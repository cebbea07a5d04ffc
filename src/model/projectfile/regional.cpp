#include "project_file.h"

#include <QRegularExpression>

#include <array>
#include <cstring>

namespace {

RegionalFormats& formats_store() {
    static RegionalFormats f = system_regional_formats();
    return f;
}

}  // namespace

RegionalFormats system_regional_formats() { return regional_formats_for(QLocale::system()); }

RegionalFormats regional_formats_for(const QLocale& locale) {
    RegionalFormats f;
    f.locale = locale;
    QString date = f.locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year would lose the century on the way back.
    if (!date.contains(QLatin1String("yyyy")))
        date.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    if (!date.contains(QLatin1String("yyyy"))) date += QStringLiteral(" yyyy");
    QString time = f.locale.timeFormat(QLocale::LongFormat);
    // Qt's long format carries the time zone, which Windows' does not.
    time.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*$")));
    time.remove(QRegularExpression(QStringLiteral("^\\s*t+\\s*")));
    if (!time.contains(QLatin1Char('s'))) time = QStringLiteral("HH:mm:ss");
    f.short_date = date;
    f.long_time = time.trimmed();
    return f;
}

namespace {

bool ascii_letter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
bool digit(QStringView t, qsizetype at) {
    return at < t.size() && t[at] >= QLatin1Char('0') && t[at] <= QLatin1Char('9');
}
int digit_value(QStringView t, qsizetype at) { return t[at].unicode() - '0'; }

// The month names "MMM" (short) and "MMMM" (long) write in a locale.
const std::array<QString, 12>& month_names(const QLocale& locale, bool long_names) {
    struct cache {
        QLocale locale;
        bool long_names = false;
        bool filled = false;
        std::array<QString, 12> names;
    };
    static thread_local cache c;
    if (!c.filled || c.long_names != long_names || !(c.locale == locale)) {
        for (int m = 0; m < 12; ++m)
            c.names[m] = locale.monthName(m + 1, long_names ? QLocale::LongFormat : QLocale::ShortFormat);
        c.locale = locale;
        c.long_names = long_names;
        c.filled = true;
    }
    return c.names;
}

// The month whose name stands at `at`; -1 unless exactly one does.
int month_at(QStringView text, qsizetype at, const std::array<QString, 12>& names, qsizetype* length) {
    int found = -1;
    for (int m = 0; m < 12; ++m) {
        if (names[m].isEmpty() || !text.mid(at).startsWith(names[m])) continue;
        if (found >= 0) return -1;
        found = m;
        *length = names[m].size();
    }
    return found;
}

// Reads text laid out by a format of the three fields named by `letters` and
// separators, exactly as QLocale writes it: a number of one letter without a
// leading zero and followed by a separator or the end, of two letters as two
// digits, a year ("yyyy") as four digits from 1000 on, a month of three or
// four letters as the locale's short or long name (only with `names_of`).
// False for any other format or text; values[i] is the field of letters[i].
bool read_as_written(QStringView format, QStringView text, const char (&letters)[4], const QLocale* names_of,
                     int values[3]) {
    values[0] = values[1] = values[2] = -1;
    qsizetype at = 0;
    for (qsizetype f = 0; f < format.size();) {
        const QChar c = format[f];
        if (!ascii_letter(c)) {
            if (c == QLatin1Char('\'') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) return false;
            if (at >= text.size() || text[at] != c) return false;
            ++f, ++at;
            continue;
        }
        qsizetype run = 1;
        while (f + run < format.size() && format[f + run] == c) ++run;
        f += run;
        const char* slot = std::strchr(letters, c.toLatin1());
        if (!slot || (c == QLatin1Char('y') && run != 4)) return false;
        int& v = values[slot - letters];
        if (v >= 0) return false;
        if (c == QLatin1Char('M') && names_of && (run == 3 || run == 4)) {
            qsizetype length = 0;
            const int m = month_at(text, at, month_names(*names_of, run == 4), &length);
            if (m < 0) return false;
            v = m + 1;
            at += length;
        } else if (run == 1) {
            if (!digit(text, at)) return false;
            v = digit_value(text, at++);
            if (digit(text, at)) {
                if (v == 0) return false;
                v = v * 10 + digit_value(text, at++);
            }
            if (f < format.size() && ascii_letter(format[f])) return false;
        } else {
            if (run != (c == QLatin1Char('y') ? 4 : 2)) return false;
            v = 0;
            for (int i = 0; i < run; ++i, ++at) {
                if (!digit(text, at)) return false;
                v = v * 10 + digit_value(text, at);
            }
            if (run == 4 && v < 1000) return false;
        }
    }
    return at == text.size() && values[0] >= 0 && values[1] >= 0 && values[2] >= 0;
}

}  // namespace

QDate regional_date_from_text(const QString& text) {
    const RegionalFormats& rf = formats_store();
    int v[3];
    if (read_as_written(rf.short_date, text, "dMy", &rf.locale, v)) {
        const QDate d(v[2], v[1], v[0]);
        if (d.isValid()) return d;
    }
    return rf.locale.toDate(text, rf.short_date);
}

QTime regional_time_from_text(const QString& text) {
    const RegionalFormats& rf = formats_store();
    int v[3];
    if (read_as_written(rf.long_time, text, "Hms", nullptr, v) && v[0] <= 23 && v[1] <= 59 && v[2] <= 59)
        return QTime(v[0], v[1], v[2]);
    return rf.locale.toTime(text, rf.long_time);
}

const RegionalFormats& regional_formats() { return formats_store(); }
void set_regional_formats(const RegionalFormats& formats) { formats_store() = formats; }

QString regional_date_time_text(const QDateTime& when) {
    const RegionalFormats& f = regional_formats();
    return f.locale.toString(when.date(), f.short_date) + QLatin1Char(' ') +
           f.locale.toString(when.time(), f.long_time);
}

bool is_plain_file_name(const QString& name) {
    if (name.isEmpty()) return true;
    if (name.contains(QLatin1String(".."))) return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')) return false;
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    }
    return name != QLatin1String(".");
}
