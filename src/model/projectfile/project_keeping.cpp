#include "project_keeping.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "model/Struct.h"
#include "model/effects_colours.h"
#include "model/services.h"
#include "model/unsaved_documents.h"
#include "platform/atomic_file.h"
#include "platform/file_failure.h"
#include "project_file.h"

namespace {

// Every file node of the screen's regions.
template <typename F> void for_each_file(screen_struct& screen, F f) {
    if (!screen.play_list) return;
    program_struct* p = screen.play_list->first_program;
    for (i32 i = 0; i < screen.play_list->program_count && p; ++i, p = p->next) {
        window_struct* w = p->first_region;
        for (i32 j = 0; j < p->region_count && w; ++j, w = w->next) {
            file_struct* file = w->first_file;
            for (i32 k = 0; k < w->file_count && file; ++k, file = file->next) f(*file);
        }
    }
}

// The unsaved documents this project's regions name, in the list's order;
// those of regions deleted since belong to no project.
QList<unsaved_document> unsaved_documents_of(screen_struct& screen) {
    QSet<QString> named;
    for_each_file(screen, [&](file_struct& f) { named.insert(f.path.str()); });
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
    QString folder = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    if (folder == info.absoluteFilePath()) folder += QStringLiteral("_doc");
    return folder + QLatin1Char('/');
}

struct moved_document {
    QString from, to;
    QByteArray bytes;
};

bool ask(const QString& text) {
    Notifier* n = services().notifier;
    return n && n->confirm(text);
}

// The questions' texts: key, English, the program's own.
struct keeping_text {
    const char* key;
    const char* english;
    const char16_t* own;
};
constexpr keeping_text kUnsavedDocuments{
    "UnsavedDocuments", "These documents could not be saved; saving the project elsewhere writes them into a folder of its name beside it:",
    u"以下文档最后一次保存失败, 另存工程时一并写入其旁边的同名文件夹:"};
constexpr keeping_text kSaveElsewhere{"SaveProjectElsewhere", "Save the project to another file?",
                                      u"是否将工程另存为其他文件?"};
constexpr keeping_text kNotSaved{"FilesNotSaved", "These files will not be saved:", u"以下文件将不会被保存:"};
constexpr keeping_text kGoOnWithoutSaving{"GoOnWithoutSaving", "Go on without saving them?", u"是否不保存而继续?"};
constexpr keeping_text kCloseWithoutSaving{"CloseWithoutSaving", "Close the program without saving them?",
                                           u"是否不保存而关闭程序?"};

QString text(const keeping_text& t) {
    return language_text_or(QStringLiteral("Message"), QString::fromLatin1(t.key), QString::fromLatin1(t.english),
                            QString::fromUtf16(t.own));
}

// The non-empty parts, one per line.
QString lines(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty()) kept << p;
    return kept.join(QLatin1Char('\n'));
}

}  // namespace

bool save_project_elsewhere(screen_struct& screen, const QString& project, QString* error) {
    if (!screen.play_list) return false;
    const QList<unsaved_document> documents = unsaved_documents_of(screen);
    const QString folder = documents_folder(project);
    QList<moved_document> moves;
    QSet<QString> taken;
    for (const unsaved_document& d : documents) {
        const QString name = QFileInfo(d.path).fileName();
        QString to = folder + name;
        for (int n = 1; taken.contains(to); ++n) to = folder + QStringLiteral("%1_%2").arg(n).arg(name);
        taken.insert(to);
        if (decltype(file_struct::path) probe; !probe.set(to)) {
            *error = QStringLiteral(u"%1: 文件路径过长或含有无法识别的字符!").arg(to);
            return false;
        }
        moves.append({d.path, to, d.bytes});
    }
    if (!moves.isEmpty() && !plat::make_folder_for(moves.first().to, error)) return false;
    for (const moved_document& m : moves)
        if (!plat::write_file_atomically(m.to, m.bytes, error)) return false;

    QList<std::pair<file_struct*, QByteArray>> before;
    for_each_file(screen, [&](file_struct& f) {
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
    screen.play_list->card.Prj_File = project;
    for (const moved_document& m : moves) unsaved_region_documents().settle(m.from, m.to);
    return true;
}

kept_project keep_project(screen_struct& screen, keeping_for why, const std::function<QString()>& choose_project) {
    if (!screen.play_list) return {};
    control_card_struct& card = screen.play_list->card;
    const QString path_before = card.Prj_File;
    QString folder_error;
    const QString path = shutdown_project_path(screen, QString(), &folder_error);
    const SaveResult saved = folder_error.isEmpty() ? write_project_file(screen, path) : SaveResult{false, folder_error};
    const QList<unsaved_document> documents = unsaved_documents_of(screen);
    if (saved.ok && documents.isEmpty()) return {path, true};

    QString failure = saved.ok ? QString() : project_save_failed_text(saved.error);
    QStringList lost = paths_of(documents);
    if (!saved.ok) lost.prepend(path);
    const QString kept = saved.ok ? path : QString();

    if (why == keeping_for::stopping) {
        tell_failure(lines({failure, text(kNotSaved) + QLatin1Char('\n') + lost.join(QLatin1Char('\n'))}));
        return {kept, true};
    }
    if (!failure.isEmpty()) log_message(LOG_RED, failure);

    const QString documents_text =
        documents.isEmpty() ? QString()
                            : text(kUnsavedDocuments) + QLatin1Char('\n') + paths_of(documents).join(QLatin1Char('\n'));
    for (;;) {
        if (!ask(lines({failure, documents_text, text(kSaveElsewhere)}))) break;
        const QString chosen = choose_project ? choose_project() : QString();
        if (chosen.isEmpty()) break;
        QString error;
        if (save_project_elsewhere(screen, chosen, &error)) return {chosen, true};
        failure = project_save_failed_text(error);
        log_message(LOG_RED, failure);
    }

    const QString go_on = text(why == keeping_for::closing ? kCloseWithoutSaving : kGoOnWithoutSaving);
    if (!ask(lines({text(kNotSaved), lost.join(QLatin1Char('\n')), go_on}))) {
        // Nothing was kept: the project stays as the operator had it.
        card.Prj_File = path_before;
        return {QString(), false};
    }
    for (const unsaved_document& d : documents) unsaved_region_documents().settle(d.path, QString());
    return {kept, true};
}
