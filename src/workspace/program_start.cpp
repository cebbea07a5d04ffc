/*
 * Start-up helpers: they set the window icon from Icon.ico in the program folder, tell the user
 * that a copy already runs in a folder, and run the windows. Any exception escaping the windows
 * becomes a logged report and exit status 1. The already-running message uses the language file
 * that config.cfg names, falling back to built-in English and Chinese texts. It goes both to
 * standard error and to a message box.
 */
#include "program_start.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QGuiApplication>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>

#include "appconfig.h"
#include "gui_notifier.h"
#include "language.h"
#include "model/message_text.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "platform/file_failure.h"
#include "qt_translation.h"
#include "stop_signals.h"

namespace {

// The language file "config.cfg" names, or none.
std::unique_ptr<IniLanguageFile> configured_language() {
    // When the configured language is not in the program folder's list, no language file is used.
    const QList<ws::language_entry> entries = ws::read_language_list(plat::programFolder());
    const int i = ws::find_language(entries, ws::config_language());
    return i < 0 ? nullptr : language_file_at(entries[i].file);
}

}  // namespace

void use_program_icon() {
    const QString icon = plat::programFile(QStringLiteral("Icon.ico"));
    // A missing icon file leaves the default window icon in place.
    if (QFileInfo(icon).isFile()) QGuiApplication::setWindowIcon(QIcon(icon));
}

void tell_second_copy(const QString& folder) {
    use_program_icon();
    // The refused copy sets its own title, icon and Qt translation before it shows its message
    // box.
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

namespace {
constexpr message_text kUnexpected{"UnexpectedError", "The program stops after an error it did not expect",
                                   u"程序因意外错误而停止"};
}  // namespace

int run_reporting_escapes(const std::function<int()>& windows) {
    // The library's own words go to the error output alone, for whoever
    // looks into the fault; the log says it in the windows' language.
    try {
        // The windows' own result is returned unchanged; only an escaping exception makes it 1.
        return windows();
    } catch (const std::bad_alloc&) {
        // Out of memory adds the system's wording for ENOMEM to the logged line.
        report_unattended(language_text_or(kUnexpected) + QStringLiteral(": ") + plat::system_reason(ENOMEM));
    } catch (const std::exception& e) {
        report_unattended(language_text_or(kUnexpected));
        std::fprintf(stderr, "%s\n", e.what());
        std::fflush(stderr);
    } catch (...) {
        report_unattended(language_text_or(kUnexpected));
    }
    return 1;
}
