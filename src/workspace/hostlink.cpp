// The host program's library "dvkExec.dll" and the start-up arguments it passes.
#include "hostlink.h"

#include <dlfcn.h>

#include <QFile>

#include "appconfig.h"
#include "model/services.h"
#include "platform/file_names.h"

namespace {

// Trims spaces first: " 12 " gives 12, while "abc" or an empty text gives 0.
int number_or_zero(const QString& s) {
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// RTLD_NOW resolves every symbol at load and RTLD_LOCAL keeps them from later libraries; the
// result is null when loading fails.
void* load_host() { return dlopen(plat::file_name_bytes(host_library_path()).constData(), RTLD_NOW | RTLD_LOCAL); }

}  // namespace

host_arguments parse_host_arguments(const QStringList& args) {
    host_arguments a;
    // Three arguments are needed although only the first two are read: {"5","7","x"} gives
    // present, 5 and 7, and {"5","7"} gives nothing present.
    if (args.size() < 3) return a;
    a.present = true;
    a.first = number_or_zero(args[0]);
    a.second = number_or_zero(args[1]);
    return a;
}

host_arguments& host_args() {
    // Created on first use and shared by every caller for the rest of the run.
    static host_arguments a;
    return a;
}

QString host_library_path() { return ws::config_host_folder() + QStringLiteral("dvkExec.dll"); }

void announce_to_host(const host_arguments& args, std::uintptr_t window, std::uintptr_t application) {
    if (!args.present) return;
    // Preparation needs both numbers non-zero, but the message below is sent whenever the
    // arguments are present.
    if (args.first != 0 && args.second != 0) {
        if (void* h = load_host()) {
            if (auto prepare = reinterpret_cast<dvkPrepare_fn>(dlsym(h, "dvkPrepare")))
                prepare(window, application, args.first);
            else
                message_box(QStringLiteral("GetProcAddress false"), QString());
            dlclose(h);
        } else {
            message_box(QStringLiteral("load asdfdsf false"), QString());
        }
    }
    send_host_message(args.first, window, QByteArrayLiteral("EMEX"), application, QByteArrayLiteral("0"));
}

void send_host_message(int number, std::uintptr_t window, const QByteArray& text, std::uintptr_t application,
                       const QByteArray& text2) {
    // The library is opened and closed around this one call, so nothing taken from it outlives
    // dlclose.
    void* h = load_host();
    if (!h) {
        message_box(QStringLiteral("load sm false"), QString());
        return;
    }
    if (auto send = reinterpret_cast<dvkSendMessage_fn>(dlsym(h, "dvkSendMessage")))
        send(number, window, text.constData(), application, text2.constData());
    else
        message_box(QStringLiteral("SM false"), QString());
    dlclose(h);
}
