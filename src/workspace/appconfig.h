#pragma once
// "config.cfg" next to the program: one INI section "setting". Every access
// opens the file, reads or writes its key and closes it again, so a value
// written by one window is what the next reader sees.
#include <QString>

namespace ws {

QString config_path();
// The message for a "config.cfg" refused for its size (the program then runs
// with the defaults and leaves the file alone); empty when it is not.
QString config_refusal_text();

// Keys as they are spelt in the file (including their historic spellings).
inline constexpr const char* kSetting = "setting";
inline constexpr const char* kTitle = "title";
inline constexpr const char* kLanguage = "language";
inline constexpr const char* kPreviewMode = "preview mode";
inline constexpr const char* kIconsSize = "Icons size";
inline constexpr const char* kAutoClear = "auto clear";
inline constexpr const char* kAutoClose = "auto close";
inline constexpr const char* kLastProject = "last_prj";
inline constexpr const char* kServerIp = "server ip";
inline constexpr const char* kServerPort = "server port";
inline constexpr const char* kServerName = "server name";
inline constexpr const char* kServerPassword = "server passowrd";
// Our own: where the host program's library lives, and the page the
// page-fetch thread asks for (empty: no request).
inline constexpr const char* kHostFolder = "host folder";
inline constexpr const char* kPageAddress = "page address";
// Our own: the code pages of text files and of package names (iconv names).
inline constexpr const char* kCodePage = "code page";
inline constexpr const char* kOemCodePage = "oem code page";
// Our own: the relay-server settings a new screen's controller starts with.
inline constexpr const char* kDefaultServerDomain = "default server domain";
inline constexpr const char* kDefaultServerName = "default server name";
inline constexpr const char* kDefaultServerPassword = "default server password";
// Our own: the access code of the multi-function region command (a secret:
// read when asked for, never logged or shown).
inline constexpr const char* kMultifunctionCode = "multifunction code";

inline constexpr const char* kDefaultTitle = "BrivaneLED 2013";
inline constexpr const char* kDefaultHostFolder = "/Dravisk/";

QString cfg_read_string(const char* key, const QString& def);
int cfg_read_integer(const char* key, int def);
bool cfg_read_bool(const char* key, bool def);
bool cfg_write_string(const char* key, const QString& value);
bool cfg_write_integer(const char* key, int value);
bool cfg_write_bool(const char* key, bool value);

// The values with the defaults the program uses.
QString config_title();
QString config_language();  // "null" when none
int config_preview_mode();  // text to number, 0 when not a number
bool config_large_icons();  // any nonzero "Icons size"
bool config_auto_clear();
bool config_auto_close();
// The project remembered in "last_prj": its text, or, when that names no
// file, the file its bytes name (plat::file_name_text).
QString config_last_project();
// Stores `path` as "last_prj" unless that is what the key already names.
void remember_last_project(const QString& path);
QString config_host_folder();  // ends with '/'
QString config_page_address();
QString config_multifunction_code();  // "80357" when absent or empty
// Fills the model's defaults for new controller records from the settings.
void apply_config_server_defaults();
// Sets the system and OEM code pages from the settings; a name iconv does not
// know keeps the current one. Returns false when a setting was refused.
bool apply_config_code_pages();

}  // namespace ws
