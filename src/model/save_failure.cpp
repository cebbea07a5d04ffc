/*
 * Remembers, per notice object, the last file whose save failed and the text reported for it, so
 * that the first failure shows a box and repeats are quieter. write_setting writes one value
 * through the INI file and reports the outcome to one static notice.
 */
#include "save_failure.h"

#include "message_text.h"
#include "model/effects_colours.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "platform/file_failure.h"
#include "platform/profile.h"

namespace {
constexpr message_text kSaveSettingsFailed{"SaveSettingsFailed", "Cannot save the settings: %1",
                                           u"配置文件保存失败: %1"};
}  // namespace

void save_failure_notice::failed(const QString& path, const QString& text) {
    // Cases: a new path shows a failure box. The same path with a new text is only logged red. The
    // same path with the same text does nothing.
    const bool told = path == shown_;
    const bool same = told && text == shown_text_;
    shown_ = path;
    shown_text_ = text;
    if (same) return;
    if (told)
        log_message(LOG_RED, text);
    else
        tell_failure(text);
}

void save_failure_notice::saved(const QString& path) {
    if (path != shown_) return;
    shown_.clear();
    shown_text_.clear();
}

bool write_setting(const QString& key, const QString& value) {
    // Static, so one notice and its remembered file persist across every write_setting call.
    static save_failure_notice notice;
    plat::IniFile file(plat::programFile(QStringLiteral("config.cfg")));
    if (!file.writeString(QStringLiteral("setting"), key, value)) {
        const QString text = language_text_or(kSaveSettingsFailed).arg(file.error());
        // A file refused for its size was announced at start, with the news that it is left alone.
        if (file.tooLarge())
            log_message(LOG_RED, text);
        else
            notice.failed(file.fileName(), text);
        return false;
    }
    // After a success the notice forgets the file, so its next failure shows a box again.
    notice.saved(file.fileName());
    return true;
}
