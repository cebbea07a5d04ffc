/*
 * Wraps the "setting" section of config.cfg next to the program: each reader opens a fresh
 * plat::IniFile at config_path(), and writes go through write_setting and write_setting_bool. On
 * that sit the accessors with the program's defaults and clean-up (trimming, fallbacks, a trailing
 * slash), and the last-project memory that falls back to the key's raw bytes. Two appliers copy
 * code pages into the platform layer and new-controller server defaults into the model.
 */
#include "appconfig.h"

#include <QFileInfo>

#include "model/Struct.h"
#include "model/save_failure.h"

#include "model/message_text.h"
#include "platform/apppaths.h"
#include "platform/codepage.h"
#include "platform/file_names.h"
#include "platform/profile.h"

namespace ws {

QString config_path() { return plat::programFile(QStringLiteral("config.cfg")); }

QString config_refusal_text() {
    const plat::IniFile file(config_path());
    // Only a file the INI reader reports as too large yields a message; any other case gives an
    // empty string.
    if (!file.tooLarge()) return QString();
    static constexpr message_text refused{
        "ConfigRefused",
        "The configuration file %1 is larger than %2 bytes and was not read: the program runs with the default "
        "settings and leaves the file as it is",
        u"配置文件 %1 超过 %2 字节, 未读取: 程序使用默认设置, 不修改该文件"};
    // %1 is the config path and %2 the size limit; language_text_or picks the text of the current
    // language from the record.
    return language_text_or(refused).arg(config_path(), QString::number(plat::IniFile::kSizeLimit));
}

QString cfg_read_string(const char* key, const QString& def) {
    return plat::IniFile(config_path()).readString(kSetting, key, def);
}
int cfg_read_integer(const char* key, int def) { return plat::IniFile(config_path()).readInteger(kSetting, key, def); }
bool cfg_read_bool(const char* key, bool def) { return plat::IniFile(config_path()).readBool(kSetting, key, def); }
bool cfg_write_string(const char* key, const QString& value) { return write_setting(QLatin1String(key), value); }
// Integers are stored as decimal text through the string writer.
bool cfg_write_integer(const char* key, int value) { return cfg_write_string(key, QString::number(value)); }
bool cfg_write_bool(const char* key, bool value) { return write_setting_bool(QLatin1String(key), value); }

QString config_title() { return cfg_read_string(kTitle, QString::fromUtf8(kDefaultTitle)); }
QString config_language() { return cfg_read_string(kLanguage, QStringLiteral("null")); }

int config_preview_mode() {
    bool ok = false;
    // A missing key reads as "0"; " 2 " gives 2, while "abc" or "" fail toInt and give 0.
    const int v = cfg_read_string(kPreviewMode, QStringLiteral("0")).trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Any nonzero value counts, so "Icons size=32" gives true; a missing key gives 0 and so false.
bool config_large_icons() { return cfg_read_integer(kIconsSize, 0) != 0; }
bool config_auto_clear() { return cfg_read_bool(kAutoClear, false); }
bool config_auto_close() { return cfg_read_bool(kAutoClose, false); }
QString config_last_project() {
    const QString text = cfg_read_string(kLastProject, QString());
    // The raw bytes are consulted only for non-empty text that names no existing file.
    if (text.isEmpty() || QFileInfo(text).isFile()) return text;
    // A file name is bytes: one that is no text of the file's encoding (nor
    // UTF-8) is found by the bytes the key holds.
    const QString named = plat::file_name_text(plat::IniFile(config_path()).readBytes(kSetting, kLastProject));
    // When the bytes name no file either, the stored text is returned as it is.
    return plat::is_file(named) ? named : text;
}

void remember_last_project(const QString& path) {
    // The project reopened from bytes that are no text is the one the key
    // already names; rewritten as text it would be lost.
    if (path == config_last_project() || plat::has_foreign_bytes(path)) return;
    cfg_write_string(kLastProject, path);
}

QString config_host_folder() {
    QString f = cfg_read_string(kHostFolder, QString::fromUtf8(kDefaultHostFolder));
    // An empty setting falls back to the default too; "/opt/x" then becomes "/opt/x/".
    if (f.isEmpty()) f = QString::fromUtf8(kDefaultHostFolder);
    if (!f.endsWith('/')) f += '/';
    return f;
}

QString config_page_address() { return cfg_read_string(kPageAddress, QString()).trimmed(); }

QString config_multifunction_code() {
    const QString code = cfg_read_string(kMultifunctionCode, QString()).trimmed();
    return code.isEmpty() ? QStringLiteral("80357") : code;
}

bool apply_config_code_pages() {
    bool ok = true;
    // For each key, an empty name or one equal to the current page (ignoring case) changes
    // nothing. Any other name is taken only if encoding "A" with it succeeds. A refused name keeps
    // the current page and makes the result false, and the other key is still tried.
    const auto apply = [&ok](const char* key, QString (*current)(), void (*set)(const QString&)) {
        const QString name = cfg_read_string(key, QString()).trimmed();
        if (name.isEmpty() || name.compare(current(), Qt::CaseInsensitive) == 0) return;
        QByteArray probe;
        if (plat::encodeText(QStringLiteral("A"), name, &probe))
            set(name);
        else
            ok = false;
    };
    apply(kCodePage, &plat::systemCodePage, &plat::setSystemCodePage);
    apply(kOemCodePage, &plat::oemCodePage, &plat::setOemCodePage);
    return ok;
}

void apply_config_server_defaults() {
    const server_defaults& builtin = builtin_server_defaults();
    server_defaults& d = new_screen_server_defaults();
    // Each field missing from the file keeps the built-in value; the record is reached by
    // reference, so later readers of new_screen_server_defaults see these.
    d.domain = cfg_read_string(kDefaultServerDomain, builtin.domain);
    d.name = cfg_read_string(kDefaultServerName, builtin.name);
    d.password = cfg_read_string(kDefaultServerPassword, builtin.password);
}

}  // namespace ws
