#include "project_file.h"

#include <QRegularExpression>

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
