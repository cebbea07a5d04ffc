#include "save_failure.h"

#include "model/effects_colours.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "platform/profile.h"

void save_failure_notice::failed(const QString& path, const QString& text) {
    if (path == shown_) {
        log_message(LOG_RED, text);
        return;
    }
    shown_ = path;
    tell_failure(text);
}

void save_failure_notice::saved(const QString& path) {
    if (path == shown_) shown_.clear();
}

bool write_setting(const QString& key, const QString& value) {
    static save_failure_notice notice;
    plat::IniFile file(plat::programFile(QStringLiteral("config.cfg")));
    if (!file.writeString(QStringLiteral("setting"), key, value)) {
        const QString text = language_text_or(QStringLiteral("Message"), QStringLiteral("SaveSettingsFailed"),
                                              QStringLiteral("Cannot save the settings: %1"),
                                              QStringLiteral(u"配置文件保存失败: %1"))
                                 .arg(file.error());
        // A file refused for its size was announced at start, with the news that it is left alone.
        if (file.tooLarge())
            log_message(LOG_RED, text);
        else
            notice.failed(file.fileName(), text);
        return false;
    }
    notice.saved(file.fileName());
    return true;
}
