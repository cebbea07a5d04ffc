#pragma once
// The host program's library "dvkExec.dll": when the editor is started by a
// host with at least three arguments (two numbers and a text) it announces its
// main window through the library, which is loaded around each call.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

using dvkPrepare_fn = int (*)(std::uintptr_t window, std::uintptr_t application, int number);
using dvkSendMessage_fn = int (*)(int number, std::uintptr_t window, const char* text, std::uintptr_t application,
                                  const char* text2);

struct host_arguments {
    bool present = false;  // at least three arguments
    int first = 0;         // 0 when not a number
    int second = 0;
};

// `args` are the command-line arguments after the program's own name.
host_arguments parse_host_arguments(const QStringList& args);
// The arguments of this run, kept for the whole run.
host_arguments& host_args();

// The configured folder (default "/Dravisk/") + "dvkExec.dll".
QString host_library_path();

void announce_to_host(const host_arguments& args, std::uintptr_t window, std::uintptr_t application);
void send_host_message(int number, std::uintptr_t window, const QByteArray& text, std::uintptr_t application,
                       const QByteArray& text2);
