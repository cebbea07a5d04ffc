#pragma once
// Text from a project, a package, a file name, the system or a controller is
// shown as written. Qt takes text whose first line holds a tag for HTML in
// labels, message boxes and tool tips, and then loads the pictures it names
// (a data: URL among them) itself, past every picture check of the program.
// Every label of the program is plain: the .ui files set it for theirs, and
// the labels made in code come from here.
#include <QString>

class QLabel;
class QWidget;

// A label that shows its text as written.
QLabel* plain_label(QWidget* parent, const QString& text = QString());

// A tool tip that shows `text` as written: the text itself where Qt takes it
// for plain text, else HTML that says it with every character escaped.
QString plain_tool_tip(const QString& text);

// A window title that shows `text` as written: Qt takes "[*]" in a title for
// the place of its modified mark and drops it.
QString plain_window_title(const QString& text);
