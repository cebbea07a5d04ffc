#pragma once
// Qt's own texts (file dialogs, standard buttons, the edit boxes' context
// menus) in the program's language, from Debian's Qt translations: Chinese
// while no language is chosen, else the translation a language file names
// in section "Qt", key "Translation" (a locale name such as "zh_CN"; none:
// Qt's own English). A translation that is not installed leaves Qt's English.
#include <QString>

class LanguageFile;

namespace ws {

inline constexpr const char* kBuiltInQtTranslation = "zh_CN";

// The locale name of Qt's texts for the applied language (null: none).
QString qt_translation_for(const LanguageFile* language);
// Replaces the translation of Qt's texts; false when it was not found.
bool use_qt_translation(const QString& locale);

}  // namespace ws
