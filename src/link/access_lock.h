#pragma once
// The access code in front of the screen-parameter dialog. The codes are a
// setting ("config.cfg", [setting] "screen setting codes", separated by
// commas; default "472,726"); the left Ctrl key may skip the question where
// the opener allows it. The code is asked with hidden characters and never
// logged or shown.
#include <QString>
#include <QStringList>

namespace accesscode {

QStringList screen_setting_codes();

enum class lock_answer { open, cancelled, wrong };

struct lock_request {
    QString caption;
    QString prompt;
    bool ctrl_bypass = false;  // the left Ctrl key opens without a code
};

// Asks through the notifier's input box (a missing notifier cancels) and
// compares with the codes; says nothing itself.
lock_answer ask_code(const lock_request& request, const QStringList& codes);

// What a wrong code shows: with a file at `language_path` (the main window's
// chosen language; empty for the other openers) its [Message]
// "PasswordWrong", "Password Wrong!" where the key is missing; else
// "密码错误!". The file decides, not the language applied: after a choice
// whose file had gone they differ.
QString wrong_code_text(const QString& language_path);

}  // namespace accesscode
