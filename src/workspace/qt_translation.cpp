/*
 * Picks the locale for Qt's own texts from the applied language file and replaces the single
 * installed Qt translator with one loaded from Qt's translations folder; the old one is removed
 * before the load, so a failed load leaves Qt's English.
 */
#include "qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "model/services.h"

namespace ws {

QString qt_translation_for(const LanguageFile* language) {
    if (!language) return QString::fromLatin1(kBuiltInQtTranslation);
    return language->readString(QStringLiteral("Qt"), QStringLiteral("Translation"), QString()).trimmed();
}

bool use_qt_translation(const QString& locale) {
    static QTranslator* installed = nullptr;
    auto* app = QCoreApplication::instance();
    if (!app) return false;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    // An empty locale name keeps Qt's English and counts as success.
    if (locale.isEmpty()) return true;
    auto* next = new QTranslator(app);
    if (!next->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete next;
        return false;
    }
    QCoreApplication::installTranslator(next);
    installed = next;
    return true;
}

}  // namespace ws
