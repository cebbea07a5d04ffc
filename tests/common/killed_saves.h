#pragma once
// What the tests and the campaign that kill saves share: starting the program
// that saves until it tells where it is, and looking afterwards at a project
// file without its time of saving, at whether a package is whole and at
// what files are left.
// whole_package needs platform_zip linked.
#include "platform/zip/zip_archive.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace killed_saves {

// Starts `program` with `args` and waits (two minutes at most, for a loaded
// machine) for the first line it prints: that line without its line break,
// or "" when it ended, or the time ran out, before a whole line came.
inline QByteArray first_line(QProcess& child, const QString& program, const QStringList& args) {
    child.start(program, args);
    const QDeadlineTimer deadline(120000);
    if (!child.waitForStarted(int(deadline.remainingTime()))) return {};
    while (!child.canReadLine())
        if (!child.waitForReadyRead(int(deadline.remainingTime()))) return {};
    return child.readLine().chopped(1);
}

// The project file without the time of saving that its comment carries.
inline QByteArray without_stamp(QByteArray bytes) {
    const qsizetype from = bytes.indexOf("<!--"), to = bytes.indexOf("-->", from);
    if (from >= 0 && to > from) bytes.remove(from, to + 3 - from);
    return bytes;
}

// Every file and folder under `folder`, hidden ones too, by their paths
// within it, sorted.
inline QStringList everything(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// A whole package of the export helper's project (four content files and
// the document): every entry decrypts and checks out.
inline bool whole_package(const QString& file) {
    plat::ZipReader z;
    if (!z.open(file)) return false;
    z.setPassword("KarMWT");
    return z.entries().size() == 5 && z.test();
}

}  // namespace killed_saves
