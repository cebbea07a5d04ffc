#include "program_start.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QGuiApplication>
#include <cstdio>
#include <exception>
#include <memory>

#include "appconfig.h"
#include "gui_notifier.h"
#include "language.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "qt_translation.h"
#include "stop_signals.h"

namespace {

// The language file "config.cfg" names, or none.
std::unique_ptr<IniLanguageFile> configured_language() {
    const QList<ws::language_entry> entries = ws::read_language_list(plat::programFolder());
    const int i = ws::find_language(entries, ws::config_language());
    return i < 0 ? nullptr : language_file_at(entries[i].file);
}

}  // namespace

void use_program_icon() {
    const QString icon = plat::programFile(QStringLiteral("Icon.ico"));
    if (QFileInfo(icon).isFile()) QGuiApplication::setWindowIcon(QIcon(icon));
}

void tell_second_copy(const QString& folder) {
    use_program_icon();
    QGuiApplication::setApplicationDisplayName(ws::config_title());
    const std::unique_ptr<IniLanguageFile> language = configured_language();
    ws::use_qt_translation(ws::qt_translation_for(language.get()));
    const QString text = language_text_or(language.get(), QStringLiteral("Message"), QStringLiteral("AlreadyRunning"),
                                          QStringLiteral("The program is already running in this folder: %1"),
                                          QStringLiteral(u"程序已经在此文件夹中运行: %1"))
                             .arg(QDir::toNativeSeparators(folder));
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    gui_notifier().message_box(text);
}

int run_reporting_escapes(const std::function<int()>& windows) {
    try {
        return windows();
    } catch (const std::exception& e) {
        report_unattended(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        report_unattended(QStringLiteral("unknown exception"));
    }
    return 1;
}
