#include "project_package.h"

#include "model/Struct.h"
#include "model/message_text.h"
#include "model/projectfile/project_file.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "platform/codepage.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/profile.h"
#include "platform/zip/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kMediaName[] = "media.led";

// What a failure says, in the windows' language.
constexpr message_text kEntryOutside{"PackageEntryOutside", "the entry %1 would be written outside the work folder",
                                     u"条目 %1 会写到工作文件夹之外"};
constexpr message_text kEntryNameNotText{"PackageEntryNameNotText", "an entry's name is no text of the OEM code page",
                                         u"有条目的名称不是 OEM 代码页的文字"};
constexpr message_text kEntryNoName{"PackageEntryNoName", "an entry has no name", u"有条目没有名称"};
constexpr message_text kEntryNotEncrypted{"PackageEntryNotEncrypted", "the entry %1 is not encrypted",
                                          u"条目 %1 没有加密"};
constexpr message_text kEntryTwice{"PackageEntryTwice", "the entry %1 appears twice", u"条目 %1 出现了两次"};
constexpr message_text kTwoProjects{"PackageTwoProjects", "the package holds more than one media.led",
                                    u"文件包中有多个 media.led"};
constexpr message_text kNoProject{"PackageNoProject", "the package holds no media.led", u"文件包中没有 media.led"};
constexpr message_text kFileAndFolder{"PackageFileAndFolder", "%1 is both a file and a folder",
                                      u"%1 既是文件又是文件夹"};
constexpr message_text kFolderInWork{"PackageFolderInWork", "%1 is a folder in the work folder",
                                     u"%1 在工作文件夹中是文件夹"};
constexpr message_text kUnreadable{"PackageUnreadable", "it is damaged, or its password is another",
                                   u"文件包已损坏, 或密码不同"};
constexpr message_text kProjectUnreadable{"PackageProjectUnreadable", "media.led holds no project that can be read",
                                          u"media.led 中没有可以读取的工程"};
constexpr message_text kNothingToExport{"PackageNothingToExport", "there is no project to export", u"没有可导出的工程"};
constexpr message_text kExportOutside{"PackageExportOutside", "%1 would lie outside the package's folders",
                                      u"%1 会位于文件包的文件夹之外"};
constexpr message_text kNameNotOem{"PackageNameNotOem", "the name %1 cannot be written in the OEM code page",
                                   u"名称 %1 无法用 OEM 代码页写出"};
constexpr message_text kNotPutBack{"ProjectNotPutBack", "The project from before the import cannot be put back",
                                   u"导入前的工程无法恢复"};
constexpr message_text kNotPutBackFileKept{"ProjectNotPutBackFileKept",
                                           "The project from before the import cannot be put back; its file %1 is "
                                           "left as it is",
                                           u"导入前的工程无法恢复, 工程文件 %1 保持不变"};
constexpr message_text kExportFailed{"ExportFailed", "Export failed!", u"播放文件导出失败!"};
constexpr message_text kImportFailed{"ImportFailed", "Import failed!", u"播放文件导入失败!"};

QString said(const message_text& t) { return language_text_or(t); }

PackageResult failure(const QString& why) {
    PackageResult r;
    r.error = why;
    return r;
}

// `why` names the file of the work folder and the reason.
PackageResult not_written(const QString& why) {
    PackageResult r = failure(why);
    r.not_written = true;
    return r;
}

// What open_project_file needs of the document before it empties the current
// project: well-formed XML, root "Media", Version "1.0.0".
bool acceptable_project(const QByteArray& bytes) {
    pugi::xml_document doc;
    return doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default | pugi::parse_declaration)
                   .status == pugi::status_ok &&
           check_project_root(doc) == OpenOutcome::Opened;
}

// The name's bytes (the work folder may be named by bytes that are no text).
QByteArray native(const QString& path) { return plat::file_name_bytes(path); }

// Whether anything stands at the name, a link to nothing included.
bool name_taken(const QString& path) {
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0;
}

// The files an import replaces wait in a folder of their own until the new
// project has opened, so that a failed import puts the work folder back.
// Each step that fails says which file or folder and why. Every name goes to
// the system as its bytes.
class ReplacedFiles {
public:
    explicit ReplacedFiles(const QString& work) {
        QByteArray pattern = native(work + QStringLiteral("import-XXXXXX"));
        if (::mkdtemp(pattern.data()))
            aside_ = plat::file_name_text(pattern);
        else
            error_ = plat::failure_text(work + QStringLiteral("import-XXXXXX"), errno);
    }
    // What waits aside goes with its folder: files and links only, the
    // import refuses to replace a folder.
    ~ReplacedFiles() {
        if (aside_.isEmpty()) return;
        for (const auto& moved : std::as_const(kept_)) ::unlink(native(moved.second).constData());
        ::rmdir(native(aside_).constData());
    }
    ReplacedFiles(const ReplacedFiles&) = delete;
    ReplacedFiles& operator=(const ReplacedFiles&) = delete;

    bool valid() const { return !aside_.isEmpty(); }
    const QString& error() const { return error_; }
    // Moves a file at target aside, or remembers that target is new.
    bool prepare(const QString& target) {
        if (!name_taken(target)) {
            created_ << target;
            return true;
        }
        const QString kept = aside_ + QLatin1Char('/') + QString::number(kept_.size());
        if (::rename(native(target).constData(), native(kept).constData()) != 0) {
            error_ = plat::failure_text(target, errno);
            return false;
        }
        kept_.append({target, kept});
        return true;
    }
    // Makes a folder and the missing ones above it, remembering each.
    bool makeFolder(const QString& path) {
        QStringList missing;
        for (QString p = QDir::cleanPath(path); !name_taken(p); p = QFileInfo(p).path()) missing.prepend(p);
        for (const QString& p : std::as_const(missing)) {
            if (::mkdir(native(p).constData(), 0777) != 0) {
                error_ = plat::failure_text(p, errno);
                return false;
            }
            folders_ << p;
        }
        return true;
    }
    void undo() {
        for (const QString& f : std::as_const(created_)) ::unlink(native(f).constData());
        for (const auto& [target, kept] : std::as_const(kept_)) {
            ::unlink(native(target).constData());
            ::rename(native(kept).constData(), native(target).constData());
            remember_put_back(target);
        }
        for (auto it = folders_.crbegin(); it != folders_.crend(); ++it) ::rmdir(native(*it).constData());
        created_.clear();
        kept_.clear();
        folders_.clear();
    }

private:
    QString aside_;  // removed with the replaced files once the import is done
    QString error_;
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
    tell_failure(oldPath.isEmpty() ? said(kNotPutBack) : said(kNotPutBackFileKept).arg(oldPath));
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
    if (!screen.play_list) return failure(said(kNothingToExport));
    content_export exporting;
    const QByteArray media = project_file_bytes(screen, &exporting);
    for (const content_export::entry& e : std::as_const(exporting.files))
        if (const QString why = plat::read_failure(e.source); !why.isEmpty()) return failure(why);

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
            return failure(said(kExportOutside).arg(e.source));
        QByteArray raw;
        if (!plat::toOem(relative, &raw)) return failure(said(kNameNotOem).arg(relative));
        if (!zip.addFile(raw, e.source, &error)) return failure(error);
        result.entries << relative;
    }
    if (!zip.addData(kMediaName, media, &error)) return failure(error);
    result.entries << QLatin1String(kMediaName);
    if (!zip.close(&error)) return failure(error);
    result.ok = true;
    return result;
}

namespace {

// A package checked whole (every entry, the password, the data and the
// project) and still open, so that what is unpacked is what was checked.
struct checked_package {
    struct planned {
        int index;
        QString relative;
    };
    plat::ZipReader zip;
    QList<planned> files;
    QSet<QString> folders;
    int media = -1;
};

// Everything that can refuse a package, before anything is written or asked.
PackageResult check_package(const QString& archivePath, checked_package& package) {
    // The archive library's own reasons are in English: a package it cannot
    // read is said to be damaged, a file that cannot be read at all gets the
    // system's reason.
    if (const QString why = plat::read_failure(archivePath); !why.isEmpty()) {
        PackageResult r = failure(why);
        r.unreadable = true;
        return r;
    }
    plat::ZipReader& zip = package.zip;
    QString error;
    if (!zip.open(archivePath, &error)) return failure(said(kUnreadable));
    zip.setPassword(package_password());

    QList<checked_package::planned>& files = package.files;
    QSet<QString>& folders = package.folders;
    int& media = package.media;
    QSet<QString> taken;
    for (const plat::ZipEntry& e : zip.entries()) {
        QString name;
        if (!plat::fromOem(e.rawName, &name)) return failure(said(kEntryNameNotText));
        QString relative;
        if (!safe_entry_path(name, &relative)) return failure(said(kEntryOutside).arg(name));
        const bool directory = e.directory || name.endsWith(QLatin1Char('\\'));
        if (directory) {
            if (!relative.isEmpty()) folders.insert(relative);
            continue;
        }
        if (relative.isEmpty()) return failure(said(kEntryNoName));
        if (!e.encrypted) return failure(said(kEntryNotEncrypted).arg(name));
        if (relative.compare(QLatin1String(kMediaName), Qt::CaseInsensitive) == 0) {
            if (media >= 0) return failure(said(kTwoProjects));
            media = e.index;
            relative = QLatin1String(kMediaName);
        }
        if (taken.contains(relative)) return failure(said(kEntryTwice).arg(name));
        taken.insert(relative);
        files.append({e.index, relative});
    }
    if (media < 0) return failure(said(kNoProject));
    // A file entry may not stand where another entry needs a folder.
    for (const checked_package::planned& f : files) {
        if (folders.contains(f.relative)) return failure(said(kFileAndFolder).arg(f.relative));
        for (const checked_package::planned& g : files)
            if (g.relative.startsWith(f.relative + QLatin1Char('/')))
                return failure(said(kFileAndFolder).arg(f.relative));
    }

    // Password and data of every entry, before anything is written.
    if (!zip.test(&error)) return failure(said(kUnreadable));
    QByteArray project;
    if (!zip.read(media, &project, &error)) return failure(said(kUnreadable));
    if (!acceptable_project(project)) return failure(said(kProjectUnreadable));

    // A file entry where the work folder keeps a folder ("doc", "txt") is no
    // package of ours.
    const QString work = package_work_folder();
    for (const checked_package::planned& f : files)
        if (struct stat st; ::stat(native(work + f.relative).constData(), &st) == 0 && S_ISDIR(st.st_mode))
            return failure(said(kFolderInWork).arg(f.relative));
    PackageResult sound;
    sound.ok = true;
    return sound;
}

// The checked package into the work folder, its project opened: what fails
// from here on is the work folder.
PackageResult unpack_package(screen_struct& screen, checked_package& package) {
    plat::ZipReader& zip = package.zip;
    QList<checked_package::planned>& files = package.files;
    const int media = package.media;
    const QString work = package_work_folder();
    QString error;
    if (!plat::make_folders(work, &error)) return not_written(error);
    ReplacedFiles replaced(work);
    if (!replaced.valid()) return not_written(replaced.error());
    for (const QString& f : std::as_const(package.folders))
        if (!replaced.makeFolder(work + f)) {
            replaced.undo();
            return not_written(replaced.error());
        }
    // media.led last: a package that stops half-way leaves no new project behind.
    std::stable_partition(files.begin(), files.end(),
                          [&](const checked_package::planned& p) { return p.index != media; });
    for (const checked_package::planned& f : std::as_const(files)) {
        const QString target = work + f.relative;
        if (!replaced.makeFolder(QFileInfo(target).absolutePath()) || !replaced.prepare(target)) {
            replaced.undo();
            return not_written(replaced.error());
        }
        if (!zip.extract(f.index, target, &error)) {
            replaced.undo();
            return not_written(error);
        }
    }
    zip.close();

    const QString oldPath = screen.play_list ? screen.play_list->card.Prj_File : QString();
    const QByteArray snapshot = project_file_bytes(screen);
    const OpenResult opened = open_project_file(screen, work + QLatin1String(kMediaName));
    if (opened.outcome != OpenOutcome::Opened) {
        replaced.undo();
        restore_project(screen, snapshot, oldPath);
        return failure(opened.error.isEmpty() ? said(kProjectUnreadable)
                                              : QStringLiteral("%1: %2").arg(QLatin1String(kMediaName), opened.error));
    }
    PackageResult result;
    result.ok = true;
    QStringList extracted;
    for (const checked_package::planned& f : std::as_const(files)) {
        result.entries << f.relative;
        extracted << work + f.relative;
    }
    // As the project is written now, its files named where they were unpacked.
    remember_imported(work + QLatin1String(kMediaName), project_file_bytes(screen), extracted);
    return result;
}

// Tells an import that failed, once.
void tell_import_failure(const QString& chosen, const PackageResult& r) {
    if (r.not_written || r.unreadable) {
        tell_failure(said(kImportFailed) + QLatin1Char('\n') + r.error);
        return;
    }
    tell_failure(language_text_or(QStringLiteral("Message"), QStringLiteral("PackageDamaged"),
                                  QStringLiteral("Wrong format or damaged file!"), package_import_error_text()) +
                 QLatin1Char('\n') + QDir::toNativeSeparators(chosen) + QStringLiteral(": ") + r.error);
}

}  // namespace

PackageResult import_project_package(screen_struct& screen, const QString& archivePath) {
    checked_package package;
    const PackageResult checked = check_package(archivePath, package);
    return checked.ok ? unpack_package(screen, package) : checked;
}

void export_package_command(const QString& chosen) {
    screen_struct* screen = current_screen();
    if (chosen.isEmpty() || !screen) return;
    const PackageResult r = export_project_package(*screen, chosen);
    if (!r.ok) tell_failure(said(kExportFailed) + QLatin1Char('\n') + r.error);
}

void import_package_command(const QString& chosen, const std::function<bool()>& keep) {
    screen_struct* screen = current_screen();
    if (chosen.isEmpty() || !screen) return;
    // A package that would be refused is refused before any question about
    // the project it would replace.
    checked_package package;
    PackageResult r = check_package(chosen, package);
    if (r.ok && keep && !keep()) return;
    if (r.ok) r = unpack_package(*screen, package);
    if (!r.ok) tell_import_failure(chosen, r);
}

void import_package_command(const QString& chosen) { import_package_command(chosen, {}); }
