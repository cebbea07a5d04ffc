#pragma once
// The input box: a small modal dialog built for each call.
// Flags: 1 hidden characters ('*'), 2 an IPv4 address mask, 4 digits only;
// 2 takes precedence over 1 and 4.
#include <QString>

class QWidget;

inline constexpr int kInputHidden = 1;
inline constexpr int kInputAddress = 2;
inline constexpr int kInputDigits = 4;

// True when closed with OK; *text then holds the entry. With a file at the
// main window's language path, the captions come from its section "Message"
// (keys "Ok", "Cancel", the caption text and the prompt text).
bool input_box(QWidget* main, const QString& caption, const QString& prompt, int flags, QString* text);

// The path of the chosen language file ("" when none was chosen); the input
// box and the access-code messages test whether a file exists there.
QString& language_path();
