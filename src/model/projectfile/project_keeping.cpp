#include "project_keeping.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "model/Struct.h"
#include "model/services.h"
#include "model/unsaved_documents.h"
#include "platform/atomic_file.h"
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
    if (!moves.isEmpty()) QDir().mkpath(folder);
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
    const QString path = shutdown_project_path(screen);
    QString error;
    const bool saved = save_project_at_shutdown(screen, &error);
    const QList<unsaved_document> documents = unsaved_documents_of(screen);
    if (saved && documents.isEmpty()) return {path, true};

    const QString documents_text =
        documents.isEmpty() ? QString()
                            : QStringLiteral(u"以下文档最后一次保存失败, 另存工程时一并写入其旁边的同名文件夹:\n%1\n")
                                  .arg(paths_of(documents).join(QLatin1Char('\n')));
    bool failed = !saved;
    for (;;) {
        const QString reason = failed ? QStringLiteral(u"保存工程失败: %1\n").arg(error) : QString();
        if (!ask(reason + documents_text + QStringLiteral(u"是否将工程另存为其他文件?"))) break;
        const QString chosen = choose_project ? choose_project() : QString();
        if (chosen.isEmpty()) break;
        if (save_project_elsewhere(screen, chosen, &error)) return {chosen, true};
        failed = true;
    }

    const QString kept = saved ? path : QString();
    if (why == keeping_for::closing) return {kept, true};
    QStringList lost = paths_of(documents);
    if (!saved) lost.prepend(path);
    if (!ask(QStringLiteral(u"以下文件将不会被保存:\n%1\n是否不保存而继续?").arg(lost.join(QLatin1Char('\n')))))
        return {kept, false};
    for (const unsaved_document& d : documents) unsaved_region_documents().settle(d.path, QString());
    return {kept, true};
}
