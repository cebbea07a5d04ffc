#include "project_package.h"

#include "model/Struct.h"
#include "model/projectfile/project_file.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "platform/codepage.h"
#include "platform/profile.h"
#include "platform/zip/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <pugixml.hpp>

namespace {

const char kMediaName[] = "media.led";

PackageResult failure(const QString& why) {
    PackageResult r;
    r.error = why;
    return r;
}

// What open_project_file needs of the document before it empties the current
// project: well-formed XML, root "Media", Version "1.0.0".
bool acceptable_project(const QByteArray& bytes, QString* why) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default | pugi::parse_declaration);
    if (parsed.status != pugi::status_ok) {
        *why =
            QStringLiteral("media.led is not a well-formed document: %1").arg(QString::fromUtf8(parsed.description()));
        return false;
    }
    switch (check_project_root(doc)) {
    case OpenOutcome::NotMedia:
        *why = QStringLiteral("media.led holds no project");
        return false;
    case OpenOutcome::BadVersion:
        *why = QStringLiteral("media.led has a version that cannot be read");
        return false;
    default:
        return true;
    }
}

// The files an import replaces wait in a folder of their own until the new
// project has opened, so that a failed import puts the work folder back.
class ReplacedFiles {
public:
    explicit ReplacedFiles(const QString& work) : aside_(work + QStringLiteral("import-XXXXXX")) {}
    bool valid() const { return aside_.isValid(); }
    // Moves a file at target aside, or remembers that target is new.
    bool prepare(const QString& target) {
        const QFileInfo info(target);
        if (!info.exists() && !info.isSymLink()) {
            created_ << target;
            return true;
        }
        const QString kept = aside_.path() + QLatin1Char('/') + QString::number(kept_.size());
        if (!QFile::rename(target, kept)) return false;
        kept_.append({target, kept});
        return true;
    }
    // Makes a folder and the missing ones above it, remembering each.
    bool makeFolder(const QString& path) {
        QStringList missing;
        for (QString p = QDir::cleanPath(path); !QFileInfo::exists(p); p = QFileInfo(p).path()) missing.prepend(p);
        for (const QString& p : std::as_const(missing)) {
            if (!QDir().mkdir(p)) return false;
            folders_ << p;
        }
        return true;
    }
    void undo() {
        for (const QString& f : std::as_const(created_)) QFile::remove(f);
        for (const auto& [target, kept] : std::as_const(kept_)) {
            QFile::remove(target);
            QFile::rename(kept, target);
        }
        for (auto it = folders_.crbegin(); it != folders_.crend(); ++it) QDir().rmdir(*it);
        created_.clear();
        kept_.clear();
        folders_.clear();
    }

private:
    QTemporaryDir aside_;  // removed with the replaced files once the import is done
    QList<QPair<QString, QString>> kept_;
    QStringList created_;
    QStringList folders_;  // made by this import, outermost first
};

// Reopens the project as it was before a failed import, with its old path,
// from its document in memory: the work folder may be the full disk that
// made the import fail. Should even that fail, the project keeps no path,
// so that no later save puts what is left over the operator's file.
void restore_project(screen_struct& screen, const QByteArray& snapshot, const QString& oldPath) {
    if (open_project_bytes(screen, snapshot, oldPath).outcome == OpenOutcome::Opened) return;
    if (screen.play_list) screen.play_list->card.Prj_File.clear();
    log_message(LOG_RED, QStringLiteral("the project before the import could not be restored"));
    message_box(oldPath.isEmpty() ? QStringLiteral(u"导入前的工程无法恢复")
                                  : QStringLiteral(u"导入前的工程无法恢复, 工程文件 %1 保持不变").arg(oldPath));
}

}  // namespace

QString default_package_password() { return QStringLiteral("KarMWT"); }

QByteArray package_password() {
    QString text = plat::IniFile(plat::programFile(QStringLiteral("config.cfg")))
                       .readString(QStringLiteral("setting"), QStringLiteral("package_password"), QString());
    if (text.isEmpty()) text = default_package_password();
    QByteArray bytes;
    if (!plat::toSystem(text, &bytes)) bytes = text.toUtf8();
    return bytes;
}

QString package_import_error_text() { return QStringLiteral(u"格式错误或文件已损坏!"); }

QString package_work_folder() {
    QString folder = services().prj_tmp_path;
    if (folder.isEmpty()) folder = plat::programFile(QStringLiteral("prj_tmp/"));
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('/');
    return folder;
}

bool safe_entry_path(const QString& name, QString* relative) {
    relative->clear();
    if (name.isEmpty()) return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char(':')) return false;
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))) return false;
    QStringList parts;
    for (const QString& part : name.split(QRegularExpression(QStringLiteral("[/\\\\]")))) {
        if (part.isEmpty() || part == QLatin1String(".")) continue;
        // "..", and what Windows would trim to it ("...", ". ."), climbs out.
        bool onlyDots = true;
        for (const QChar c : part) onlyDots = onlyDots && (c == QLatin1Char('.') || c == QLatin1Char(' '));
        if (onlyDots) return false;
        parts << part;
    }
    *relative = parts.join(QLatin1Char('/'));
    return true;
}

PackageResult export_project_package(const screen_struct& screen, const QString& archivePath,
                                     const std::function<void(double)>& progress) {
    if (!screen.play_list) return failure(QStringLiteral("there is no project to export"));
    content_export exporting;
    const QByteArray media = project_file_bytes(screen, &exporting);
    for (const content_export::entry& e : std::as_const(exporting.files)) {
        const QFileInfo fi(e.source);
        if (!fi.isFile() || !fi.isReadable())
            return failure(QStringLiteral("the content file %1 cannot be read").arg(e.source));
    }

    // The content files go in from where they are, the document from memory,
    // "media.led" last; the archive is saved as every file is.
    plat::ZipWriter zip;
    QString error;
    if (!zip.create(archivePath, &error)) return failure(error);
    zip.setPassword(package_password());
    zip.setCompressionLevel(1);
    zip.setProgress(progress);
    PackageResult result;
    for (const content_export::entry& e : std::as_const(exporting.files)) {
        QString relative;
        if (!safe_entry_path(e.name, &relative) || relative.isEmpty())
            return failure(QStringLiteral("%1 would lie outside the package's folders").arg(e.source));
        QByteArray raw;
        QString why;
        if (!plat::toOem(relative, &raw, &why))
            return failure(QStringLiteral("the name %1 cannot be written in the OEM code page: %2").arg(relative, why));
        if (!zip.addFile(raw, e.source, &error)) return failure(error);
        result.entries << relative;
    }
    if (!zip.addData(kMediaName, media, &error)) return failure(error);
    result.entries << QLatin1String(kMediaName);
    if (!zip.close(&error)) return failure(error);
    result.ok = true;
    return result;
}

PackageResult import_project_package(screen_struct& screen, const QString& archivePath) {
    plat::ZipReader zip;
    QString error;
    if (!zip.open(archivePath, &error)) return failure(error);
    zip.setPassword(package_password());

    struct Planned {
        int index;
        QString relative;
    };
    QList<Planned> files;
    QSet<QString> folders;
    int media = -1;
    QSet<QString> taken;
    for (const plat::ZipEntry& e : zip.entries()) {
        QString name;
        if (!plat::fromOem(e.rawName, &name))
            return failure(QStringLiteral("an entry name is not text of the OEM code page"));
        QString relative;
        if (!safe_entry_path(name, &relative))
            return failure(QStringLiteral("the entry %1 would be written outside the work folder").arg(name));
        const bool directory = e.directory || name.endsWith(QLatin1Char('\\'));
        if (directory) {
            if (!relative.isEmpty()) folders.insert(relative);
            continue;
        }
        if (relative.isEmpty()) return failure(QStringLiteral("an entry has no name"));
        if (!e.encrypted) return failure(QStringLiteral("the entry %1 is not encrypted").arg(name));
        if (relative.compare(QLatin1String(kMediaName), Qt::CaseInsensitive) == 0) {
            if (media >= 0) return failure(QStringLiteral("the package holds more than one media.led"));
            media = e.index;
            relative = QLatin1String(kMediaName);
        }
        if (taken.contains(relative)) return failure(QStringLiteral("the entry %1 appears twice").arg(name));
        taken.insert(relative);
        files.append({e.index, relative});
    }
    if (media < 0) return failure(QStringLiteral("the package holds no media.led"));
    // A file entry may not stand where another entry needs a folder.
    for (const Planned& f : files) {
        if (folders.contains(f.relative))
            return failure(QStringLiteral("%1 is both a file and a folder").arg(f.relative));
        for (const Planned& g : files)
            if (g.relative.startsWith(f.relative + QLatin1Char('/')))
                return failure(QStringLiteral("%1 is both a file and a folder").arg(f.relative));
    }

    // Password and data of every entry, before anything is written.
    if (!zip.test(&error)) return failure(error);
    QByteArray project;
    if (!zip.read(media, &project, &error)) return failure(error);
    QString why;
    if (!acceptable_project(project, &why)) return failure(why);

    const QString work = package_work_folder();
    for (const Planned& f : files)
        if (QFileInfo(work + f.relative).isDir())
            return failure(QStringLiteral("%1 is a folder in the work folder").arg(f.relative));
    QDir().mkpath(work);
    ReplacedFiles replaced(work);
    if (!replaced.valid()) return failure(QStringLiteral("cannot make an import folder in %1").arg(work));
    for (const QString& f : folders)
        if (!replaced.makeFolder(work + f)) {
            replaced.undo();
            return failure(QStringLiteral("cannot make the folder %1").arg(work + f));
        }
    // media.led last: a package that stops half-way leaves no new project behind.
    std::stable_partition(files.begin(), files.end(), [&](const Planned& p) { return p.index != media; });
    for (const Planned& f : files) {
        const QString target = work + f.relative;
        if (!replaced.makeFolder(QFileInfo(target).absolutePath())) {
            replaced.undo();
            return failure(QStringLiteral("cannot make the folder for %1").arg(target));
        }
        if (!replaced.prepare(target)) {
            replaced.undo();
            return failure(QStringLiteral("cannot replace %1").arg(target));
        }
        if (!zip.extract(f.index, target, &error)) {
            replaced.undo();
            return failure(error);
        }
    }
    zip.close();

    const QString oldPath = screen.play_list ? screen.play_list->card.Prj_File : QString();
    const QByteArray snapshot = project_file_bytes(screen);
    const OpenResult opened = open_project_file(screen, work + QLatin1String(kMediaName));
    if (opened.outcome != OpenOutcome::Opened) {
        replaced.undo();
        restore_project(screen, snapshot, oldPath);
        return failure(opened.error.isEmpty() ? QStringLiteral("media.led could not be opened")
                                              : QStringLiteral("media.led could not be read: %1").arg(opened.error));
    }
    PackageResult result;
    result.ok = true;
    for (const Planned& f : files) result.entries << f.relative;
    return result;
}

namespace {
// A package command on the current screen: a failure's reason goes to the
// log in red and the operator sees `message`.
template <typename Run> void package_command(const QString& chosen, Run run, const QString& message) {
    screen_struct* screen = current_screen();
    if (chosen.isEmpty() || !screen) return;
    const PackageResult r = run(*screen, chosen);
    if (r.ok) return;
    log_message(LOG_RED, r.error);
    message_box(message);
}
}  // namespace

void export_package_command(const QString& chosen) {
    package_command(
        chosen, [](const screen_struct& screen, const QString& path) { return export_project_package(screen, path); },
        QStringLiteral(u"播放文件导出失败!"));
}

void import_package_command(const QString& chosen) {
    package_command(chosen, import_project_package, package_import_error_text());
}
