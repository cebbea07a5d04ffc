/*
 * Keeps the current project before it is replaced or the program closes, and carries out the Save
 * command, both built on write_project_file. keep_project first tries a plain save to the
 * project's path, or to a new shutdown path. At a stop it only tells the outcome. Otherwise it
 * loops through questions that lead to save_project_elsewhere, to an overwrite, or to a cancel.
 * save_project_elsewhere copies the region documents into a folder beside the chosen project,
 * repoints the region files, and restores their exact path bytes if the project write fails. Two
 * pieces of state are shared: the unsaved-documents registry, whose entries are settled when moved
 * or given up, and card.Prj_File, which is restored whenever the operator cancels.
 */
#include "project_keeping.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "model/Struct.h"
#include "model/effects_colours.h"
#include "model/message_text.h"
#include "model/region_files.h"
#include "model/services.h"
#include "model/unsaved_documents.h"
#include "platform/atomic_file.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "project_disk.h"
#include "project_file.h"

namespace {

// The unsaved documents this project's regions name, in the list's order;
// those of regions deleted since belong to no project.
QList<unsaved_document> unsaved_documents_of(screen_struct& screen) {
    // Collecting the region paths first turns each document's check into one set lookup.
    QSet<QString> named;
    for_each_region_file(screen, [&](file_struct& f) { named.insert(f.path.str()); });
    QList<unsaved_document> out;
    for (const unsaved_document& d : unsaved_region_documents().list())
        if (named.contains(d.path)) out.append(d);
    return out;
}

QStringList paths_of(const QList<unsaved_document>& documents) {
    QStringList out;
    for (const unsaved_document& d : documents) out << d.path;
    return out;
}

// The folder beside the project named after it.
QString documents_folder(const QString& project) {
    const QFileInfo info(project);
    // For example, "/p/show.led" gives "/p/show/". A file with no suffix, "/p/show", would give
    // its own path, so it becomes "/p/show_doc/".
    QString folder = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    if (folder == info.absoluteFilePath()) folder += QStringLiteral("_doc");
    return folder + QLatin1Char('/');
}

// A document written beside a project saved elsewhere: the bytes of its
// failed save, or read from `from` when it is a file of the work folder.
struct moved_document {
    // With `read`, bytes stays empty until the copy is written; it is filled from `from` just
    // before that.
    QString from, to;
    QByteArray bytes;
    bool read = false;
};

bool ask(const QString& text) {
    // Without a notifier no question can be put, and every question counts as declined.
    Notifier* n = services().notifier;
    return n && n->confirm(text);
}

// The questions' texts.
constexpr message_text kUnsavedDocuments{
    "UnsavedDocuments",
    "These documents could not be saved; saving the project elsewhere writes them into a folder of its name beside it:",
    u"以下文档最后一次保存失败, 另存工程时一并写入其旁边的同名文件夹:"};
constexpr message_text kSaveElsewhere{"SaveProjectElsewhere", "Save the project to another file?",
                                      u"是否将工程另存为其他文件?"};
constexpr message_text kNotSaved{"FilesNotSaved", "These files will not be saved:", u"以下文件将不会被保存:"};
constexpr message_text kGoOnWithoutSaving{"GoOnWithoutSaving", "Go on without saving them?", u"是否不保存而继续?"};
constexpr message_text kCloseWithoutSaving{"CloseWithoutSaving", "Close the program without saving them?",
                                           u"是否不保存而关闭程序?"};
constexpr message_text kChangedOnDisk{"ProjectChangedOnDisk",
                                      "%1 was changed by another program since this one read or saved it.",
                                      u"工程文件 %1 在本程序读取或保存之后已被其他程序修改。"};
constexpr message_text kLeftAsItIs{
    "ProjectLeftAsItIs",
    "%1 was changed by another program since this one read or saved it; this program "
    "has no changes of its own and leaves it as it is.",
    u"工程文件 %1 在本程序读取或保存之后已被其他程序修改; 本程序没有修改工程, 该文件保持不变。"};
constexpr message_text kSavedBesideBusy{
    "ProjectSavedBesideBusy",
    "Another copy of the program was saving into the folder of %1; this program's project is saved as %2.",
    u"另一个本程序正在保存到工程文件 %1 所在的文件夹; 本程序的工程已保存为 %2。"};
constexpr message_text kSavedBesideUnlocked{
    "ProjectSavedBesideUnlocked", "%1; this program's project is saved as %2.", u"%1; 本程序的工程已保存为 %2。"};
constexpr message_text kOverwrite{"OverwriteChangedProject",
                                  "Save over it? What the other program saved there will be lost.",
                                  u"是否覆盖该文件? 其他程序保存在其中的内容将会丢失。"};
constexpr message_text kSavedBeside{"ProjectSavedBeside",
                                    "%1 was changed by another program since this one read or saved it; this "
                                    "program's project is saved as %2.",
                                    u"工程文件 %1 在本程序读取或保存之后已被其他程序修改; 本程序的工程已保存为 %2。"};
constexpr message_text kImportReplaces{
    "ImportReplacesProject",
    "The project %1 is in the work folder, which the import replaces, and its changes are in no other file. Saving "
    "it elsewhere also writes its files of the work folder into a folder of its name beside it.",
    u"工程 %1 位于导入将要替换的工作文件夹中, 其修改没有保存在其他文件里。另存工程时, "
    u"它在工作文件夹中的文件一并写入其旁边的同名文件夹。"};

QString text(const message_text& t) { return language_text_or(t); }

// The non-empty parts, one per line.
QString lines(const QStringList& parts) {
    // Empty parts, such as an absent failure or no documents, are dropped so the question has no
    // blank lines.
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty()) kept << p;
    return kept.join(QLatin1Char('\n'));
}

}  // namespace

bool save_project_elsewhere(screen_struct& screen, const QString& project, QString* error, bool carry_work_files) {
    // Without a play list there is no project: false, with *error untouched.
    if (!screen.play_list) return false;
    const QList<unsaved_document> documents = unsaved_documents_of(screen);
    const QString folder = documents_folder(project);
    QList<moved_document> moves;
    QSet<QString> taken, moving;
    // Plans one copy into `folder`. Names clash only within this save: two documents called a.bmp
    // become a.bmp and 1_a.bmp, and a third becomes 2_a.bmp. Each target is first tried on a
    // throwaway path value, so a name the regions' path type cannot hold fails before anything is
    // written.
    const auto move = [&](const QString& from, const QByteArray& bytes, bool read) {
        const QString name = QFileInfo(from).fileName();
        QString to = folder + name;
        for (int n = 1; taken.contains(to); ++n) to = folder + QString::number(n) + QLatin1Char('_') + name;
        taken.insert(to);
        moving.insert(from);
        if (decltype(file_struct::path) probe; !probe.set(to)) {
            *error = text(kPathNotStorable).arg(to);
            return false;
        }
        moves.append({from, to, bytes, read});
        return true;
    };
    // Unsaved documents bring the bytes of their failed save and are not read from disk.
    for (const unsaved_document& d : documents)
        if (!move(d.path, d.bytes, false)) return false;
    if (carry_work_files) {
        bool ok = true;
        for_each_region_file(screen, [&](const file_struct& f) {
            const QString from = f.path.str();
            // `moving` keeps a work-folder file from being copied twice when several regions name
            // it or it was already planned as an unsaved document.
            if (ok && !moving.contains(from) && in_package_work_folder(from) && plat::is_file(from))
                ok = move(from, QByteArray(), true);
        });
        if (!ok) return false;
    }
    // Every target lies in the same folder, so making it once, for the first, is enough.
    if (!moves.isEmpty() && !plat::make_folder_for(moves.first().to, error)) return false;
    for (moved_document& m : moves) {
        // One file read at a time: pictures may be large.
        if (m.read && !plat::read_whole_file(m.from, &m.bytes, error)) return false;
        const bool written = plat::write_file_atomically(m.to, m.bytes, error);
        // Read bytes are released after each write, so at most one read file is held at a time.
        if (m.read) m.bytes = QByteArray();
        if (!written) return false;
    }

    // Region files are repointed only after every copy exists. `before` keeps each file's raw path
    // bytes so that a failed project write puts them back exactly.
    QList<std::pair<file_struct*, QByteArray>> before;
    for_each_region_file(screen, [&](file_struct& f) {
        for (const moved_document& m : moves)
            if (f.path.str() == m.from) {
                before.append({&f, f.path.raw()});
                f.path.set(m.to);
            }
    });
    const SaveResult saved = write_project_file(screen, project);
    if (!saved.ok) {
        for (auto& [f, raw] : before) f->path.set_bytes(raw);
        *error = saved.error;
        return false;
    }
    // Only a written project takes the new path. Unsaved documents are settled to their copies;
    // work-folder files read from disk are not settled.
    screen.play_list->card.Prj_File = project;
    for (const moved_document& m : moves)
        if (!m.read) unsaved_region_documents().settle(m.from, m.to);
    return true;
}

namespace {

// At a stop nobody can be asked: a project whose file another copy changed
// since, or whose folder another copy's save holds, goes beside that file.
void save_beside_at_stop(screen_struct& screen, const QString& path, SaveResult& saved, QString& kept) {
    QString error;
    // save_project_beside returns the new file's path, or empty on failure; in that case its error
    // replaces the earlier result.
    const QString beside = save_project_beside(path, project_file_bytes(screen), &error);
    if (beside.isEmpty()) {
        saved = SaveResult{false, error};
        return;
    }
    // An unlocked folder's message carries the lock failure's own text; the other two name the
    // file that was not written.
    if (saved.unlocked)
        message_box(text(kSavedBesideUnlocked).arg(saved.error, beside));
    else
        message_box(text(saved.changed_on_disk ? kSavedBeside : kSavedBesideBusy).arg(path, beside));
    screen.play_list->card.Prj_File = beside;
    // The save now counts as done: keep_project reports the beside file as kept, and no
    // changed-on-disk question follows.
    saved = SaveResult{};
    kept = beside;
}

}  // namespace

kept_project keep_project(screen_struct& screen, keeping_for why, const std::function<QString()>& choose_project) {
    if (!screen.play_list) return {};
    control_card_struct& card = screen.play_list->card;
    // path_before is restored on every cancel, because shutdown_project_path may just have given a
    // pathless project a new led_<n> path.
    const QString path_before = card.Prj_File;
    QString folder_error;
    const QString path = shutdown_project_path(screen, QString(), &folder_error);
    // An import replaces the work folder: a project there with changes of its
    // own is kept only by saving it elsewhere.
    const bool edited = !folder_error.isEmpty() || !plat::is_file(path) || project_has_edits(screen, path);
    // A folder that cannot be made, or a missing file, counts as edited, so such a project is
    // never reported kept without a write. Only an import whose path lies inside the work folder
    // makes it `replaced`.
    const bool replaced = edited && why == keeping_for::importing && in_package_work_folder(path);
    // Without edits there is nothing to write: the file holds the project.
    SaveResult saved = !folder_error.isEmpty() ? SaveResult{false, folder_error}
                       : replaced              ? SaveResult{false, QString()}
                       : !edited               ? SaveResult{}
                                               : write_project_file(screen, path, project_overwrite::unless_changed);
    // A replaced project gets a failed result with an empty error, so kept stays empty and the
    // failure text below becomes kImportReplaces.
    QString kept = saved.ok ? path : QString();
    if (why == keeping_for::stopping && (saved.changed_on_disk || saved.folder_busy || saved.unlocked))
        save_beside_at_stop(screen, path, saved, kept);
    // This is read after save_beside_at_stop may have reset `saved`, so it is true only when
    // questions can follow.
    const bool changed = saved.changed_on_disk;
    const QList<unsaved_document> documents = unsaved_documents_of(screen);
    if (saved.ok && documents.isEmpty()) return {kept, true};

    QString failure = saved.ok   ? QString()
                      : changed  ? text(kChangedOnDisk).arg(path)
                      : replaced ? text(kImportReplaces).arg(path)
                                 : project_save_failed_text(saved.error);
    QStringList lost = paths_of(documents);
    // When the project's own file was not written, it heads the list of what would be lost.
    if (!saved.ok) lost.prepend(path);

    if (why == keeping_for::stopping) {
        // At a stop the outcome is told once and the stop goes on.
        tell_failure(lines({failure, text(kNotSaved) + QLatin1Char('\n') + lost.join(QLatin1Char('\n'))}));
        return {kept, true};
    }
    if (!failure.isEmpty()) log_message(LOG_RED, failure);

    const QString documents_text =
        documents.isEmpty() ? QString()
                            : text(kUnsavedDocuments) + QLatin1Char('\n') + paths_of(documents).join(QLatin1Char('\n'));
    // Each failed save elsewhere replaces the failure text and asks again. A declined question or
    // a cancelled dialog leaves the loop. With `replaced`, the work-folder files are carried as
    // well.
    for (;;) {
        if (!ask(lines({failure, documents_text, text(kSaveElsewhere)}))) break;
        const QString chosen = choose_project ? choose_project() : QString();
        if (chosen.isEmpty()) break;
        QString error;
        if (save_project_elsewhere(screen, chosen, &error, replaced)) return {chosen, true};
        failure = project_save_failed_text(error);
        log_message(LOG_RED, failure);
    }

    // Only a file changed on disk is offered the overwrite; other failures go straight to the
    // final question.
    if (changed) {
        // The third answer: this copy's project over the other's file.
        if (!ask(lines({text(kChangedOnDisk).arg(path), text(kOverwrite)}))) {
            card.Prj_File = path_before;
            return {QString(), false};
        }
        saved = write_project_file(screen, path);
        if (saved.ok) {
            // The first entry is the project's path, prepended above because a changed file means
            // the first save failed.
            lost.removeFirst();
            kept = path;
            if (documents.isEmpty()) return {kept, true};
        } else {
            log_message(LOG_RED, project_save_failed_text(saved.error));
        }
    }

    const QString go_on = text(why == keeping_for::closing ? kCloseWithoutSaving : kGoOnWithoutSaving);
    // Declining keeps the operator working on the project exactly as before.
    if (!ask(lines({text(kNotSaved), lost.join(QLatin1Char('\n')), go_on}))) {
        // Nothing was kept: the project stays as the operator had it.
        card.Prj_File = path_before;
        return {QString(), false};
    }
    // Going on without them: each of the project's unsaved documents is settled with an empty
    // path.
    for (const unsaved_document& d : documents) unsaved_region_documents().settle(d.path, QString());
    return {kept, true};
}

bool save_project_command(const QString& chosen, const std::function<QString()>& choose_again) {
    screen_struct* screen = current_screen();
    // The loop repeats only when the operator picks another file for a changed one. Each target is
    // first written with unless_changed, so the new pick is checked as well.
    for (QString target = chosen; screen && !target.isEmpty();) {
        SaveResult r = write_project_file(*screen, target, project_overwrite::unless_changed);
        if (r.changed_on_disk) {
            // Without edits of its own, the changed file already holds the other program's save.
            // It is left as it is, logged in blue, and counts as not written.
            if (!project_has_edits(*screen, target)) {
                log_message(LOG_BLUE, text(kLeftAsItIs).arg(target));
                return false;
            }
            const QString changed = text(kChangedOnDisk).arg(target);
            log_message(LOG_RED, changed);
            if (ask(lines({changed, text(kSaveElsewhere)}))) {
                const QString other = choose_again ? choose_again() : QString();
                if (!other.isEmpty()) {
                    target = other;
                    continue;
                }
            }
            // Declining both questions writes nothing.
            if (!ask(lines({changed, text(kOverwrite)}))) return false;
            r = write_project_file(*screen, target);
        }
        // Busy-folder, unlock and other failures are told here with their file and reason.
        if (!r.ok) tell_failure(project_save_failed_text(r.error));
        return r.ok;
    }
    return false;
}
