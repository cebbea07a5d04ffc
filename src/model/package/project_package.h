#pragma once
// The project package (".lez"): a screen's project as "media.led" together
// with copies of the content files of its image/text ("doc") and subtitle
// ("txt") regions, in a zip archive with traditional PKWARE encryption,
// deflate at the fastest level and names in the OEM code page.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

#include "model/projectfile/project_disk.h"  // package_work_folder

struct screen_struct;

// The password every package is written and read with: the "package_password"
// of section "setting" in "config.cfg" next to the program, "KarMWT" when the
// key is absent or empty. It is never logged or shown.
QString default_package_password();
QByteArray package_password();

// The message shown for a package that is refused.
QString package_import_error_text();  // "格式错误或文件已损坏!"

struct PackageResult {
    bool ok = false;
    QString error;  // why it failed (for the message log; no secrets)
    // The package is sound, but a file or folder of the work folder could not
    // be written: `error` names it and gives the system's reason.
    bool not_written = false;
    // The package itself could not be read (missing, not allowed, no regular
    // file): `error` names it and gives the system's reason.
    bool unreadable = false;
    QStringList entries;  // export: the entry names written, in order
};

// Export without the dialog. The content files are packed from where they
// are, under "doc/" and "txt/", and the project document that names them so
// last as "media.led"; nothing is written into the work folder. The archive
// is streamed from the content files into the atomic save's temporary file
// (platform/atomic_file.h), so that memory never holds it: a failed or
// killed export leaves an earlier file at archivePath as it was. `progress`
// is told how much of the archive is written, from 0 to 1.
PackageResult export_project_package(const screen_struct& screen, const QString& archivePath,
                                     const std::function<void(double done)>& progress = {});

// Import without the dialog. Every entry is checked before anything is
// written: a name that is absolute, carries a drive or climbs out with "..",
// an entry without encryption, a wrong password, damaged data, a missing or
// unreadable "media.led" refuse the whole package. Then the entries are
// extracted into the work folder ("media.led" last) and "media.led" opened
// into the screen. Files the package replaces are kept aside until the new
// project has opened: on failure the screen's project, its path and the work
// folder are as they were.
PackageResult import_project_package(screen_struct& screen, const QString& archivePath);

// The File-menu commands (TForm1::N50Click, TForm1::N51Click) after their
// dialogs, on the current screen: `chosen` is the dialog's file, empty when it
// was cancelled.
// A failure is told once, in a message box and one red line of the log: an
// export's names the file and the reason; an import of a package that cannot
// be read at all, or that could not write into the work folder, likewise; a
// package that is refused gives "格式错误或文件已损坏!" with the package's
// name and the reason.
void export_package_command(const QString& chosen);
void import_package_command(const QString& chosen);
// The same, asking `keep` whether the project the import replaces may go once
// the package is checked whole: a package that would be refused is told
// without that question.
void import_package_command(const QString& chosen, const std::function<bool()>& keep);

// The archive-relative path an entry name stands for, with '/' between its
// parts; false when the name is empty, absolute, carries a drive or a
// control character, or climbs out with "..".
bool safe_entry_path(const QString& name, QString* relative);
