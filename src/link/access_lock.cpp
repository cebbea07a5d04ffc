/*
 * Reads the accepted screen-setting codes from the program's config.cfg, asks the operator for a
 * code through the notifier's input box and judges the answer, and picks the text shown for a
 * wrong code from a language file or a built-in fallback.
 */
#include "link/access_lock.h"

#include "model/services.h"
#include "platform/apppaths.h"
#include "platform/keystate.h"
#include "platform/profile.h"

namespace accesscode {

QStringList screen_setting_codes() {
    const plat::IniFile config(plat::programFile(QStringLiteral("config.cfg")));
    const QString text =
        config.readString(QStringLiteral("setting"), QStringLiteral("screen setting codes"), QStringLiteral("472,726"));
    QStringList codes;
    // Pieces are trimmed and blank ones dropped, so "472, ,726" gives the two codes "472" and
    // "726".
    for (const QString& c : text.split(QLatin1Char(',')))
        if (!c.trimmed().isEmpty()) codes << c.trimmed();
    return codes;
}

lock_answer ask_code(const lock_request& request, const QStringList& codes) {
    if (request.ctrl_bypass && plat::left_ctrl_down()) return lock_answer::open;
    Notifier* n = services().notifier;
    QString typed;
    if (!n || !n->input_box(request.caption, request.prompt, &typed)) return lock_answer::cancelled;
    // Ctrl is checked again after the box closes, so holding it while confirming also opens.
    if (codes.contains(typed) || (request.ctrl_bypass && plat::left_ctrl_down())) return lock_answer::open;
    return lock_answer::wrong;
}

QString wrong_code_text(const QString& language_path) {
    const auto lang = language_file_at(language_path);
    return lang ? lang->readString(QStringLiteral("Message"), QStringLiteral("PasswordWrong"),
                                   QStringLiteral("Password Wrong!"))
                : QStringLiteral("密码错误!");
}

}  // namespace accesscode
