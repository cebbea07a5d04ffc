#pragma once
// Language files: the list "lang/language.ini" and the main window's caption
// tables (section, key, English default, control, Chinese design caption).
#include <QList>
#include <QString>

namespace ws {

struct language_entry {
    QString caption;  // the menu item's caption ("name")
    QString file;     // full path of the language file ("lang/" + "file")
};

// The entries of "lang/language.ini" that get a menu item: name not "null"
// and the file present. A missing list gives none.
QList<language_entry> read_language_list(const QString& programFolder);

// Every '&' removed: stored languages and captions compare this way.
QString strip_ampersands(const QString& text);

// A caption as a menu shows it: a '&' before a blank (as in "旋转90度预览& ")
// would underline that blank, so it is left out; every other '&' stays.
QString shown_caption(const QString& caption);

// Index of the first caption equal to the stored language (both without
// '&'), or -1; "null" matches nothing.
int find_language(const QList<language_entry>& entries, const QString& stored);

struct caption_row {
    const char* key;
    const char* english;
    const char* control;
    const char* design;
};

// Section "menu": the 44 translated menu items in menu order.
const QList<caption_row>& menu_caption_table();
// Section "button": the 16 translated tool buttons.
const QList<caption_row>& button_caption_table();

}  // namespace ws
