#pragma once
// Saves the operator did not ask for (the editors save on every edit, on
// leaving, before commands; the settings are written as they change) that
// fail: the operator is shown the first in a message box naming the file and
// the reason, and it is logged in red once; the next failures of the same
// file are neither shown nor logged again until a save of it has succeeded
// (or fails for another reason), so that typing on is not stopped at every
// key and the log does not fill with one failure.
#include <QString>

class save_failure_notice {
public:
    // `text` names the file and the reason.
    void failed(const QString& path, const QString& text);
    void saved(const QString& path);

private:
    QString shown_;       // the file whose failure the operator has seen
    QString shown_text_;  // and what was told of it last
};

// Writes one value of section "setting" of "config.cfg" next to the program,
// as every window does; a failure goes to the program's one notice for that
// file. False when the value could not be written.
bool write_setting(const QString& key, const QString& value);
// Booleans are written as 1 and 0.
inline bool write_setting_bool(const QString& key, bool value) {
    return write_setting(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
