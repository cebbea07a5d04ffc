// Opening and saving projects: the routines behind the Open and Save commands,
// the start-up reopen, the shutdown save and the package import.
#include "project_disk.h"
#include "project_file.h"
#include "project_reading.h"

#include "model/Struct.h"
#include "model/message_text.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <pugixml.hpp>

namespace {

// project_loading is 85 while a file is read and 0 on every way out.
struct LoadingFlag {
    LoadingFlag() { services().project_loading = 85; }
    ~LoadingFlag() { services().project_loading = 0; }
};

// The programs a file brings take today's date from one reading of the
// clock, not one each (a reading costs a time-zone lookup).
class PinnedClock {
public:
    PinnedClock() : saved_(services().now), now_(local_now()) {
        services().now = [now = now_] { return now; };
    }
    ~PinnedClock() { services().now = saved_; }
    const QDateTime& now() const { return now_; }

private:
    std::function<QDateTime()> saved_;
    QDateTime now_;
};

void refresh_tree() {
    WorkspaceCommands* ws = services().workspace;
    if (ws && ws->tree_has_selection()) ws->select_first_nodes();
}

}  // namespace

void new_project(screen_struct& screen) {
    if (WorkspaceCommands* ws = services().workspace)
        ws->sbtn_newClick();
    else
        clear_project(&screen);
}

OpenOutcome check_project_root(const pugi::xml_document& doc) {
    const pugi::xml_node root = doc.document_element();
    if (!root || std::strcmp(root.name(), "Media") != 0) return OpenOutcome::NotMedia;
    const pugi::xml_attribute version = root.attribute("Version");
    if (!version || std::strcmp(version.value(), "1.0.0") != 0) return OpenOutcome::BadVersion;
    return OpenOutcome::Opened;
}

namespace {

// The file that cannot be loaded, named: a project reopened at start is one
// the operator did not choose. `why` is the reading's failure, when it failed.
QString damaged_text(const QString& path, const QString& why) {
    return language_text_or(QStringLiteral("Message"), QStringLiteral("ProjectDamaged"),
                            QStringLiteral("The file is damaged or its format is not recognised"),
                            QStringLiteral(u"文件已损坏无法识别的格式")) +
           QLatin1Char('\n') + (why.isEmpty() ? path : why);
}

// `bytes` is parsed in place, so it outlives the document. `unreadable` is
// why the file could not be read, empty when it was. `conditions`, when
// given, receives what the reading went by (project_reading.h).
OpenResult open_project(screen_struct& screen, QByteArray& bytes, const QString& unreadable, const QString& path,
                        project_reading* conditions = nullptr) {
    LoadingFlag loading;
    PinnedClock clock;
    new_project(screen);
    if (conditions) *conditions = reading_conditions(screen, path, clock.now());

    OpenResult result;
    if (unreadable.isEmpty()) result = read_project_document(screen, bytes, path);
    if (!unreadable.isEmpty() || result.outcome == OpenOutcome::LoadFailed) {
        message_box(damaged_text(path, unreadable));
        result.outcome = OpenOutcome::LoadFailed;
        return result;
    }
    if (result.outcome == OpenOutcome::BadVersion) {
        static constexpr message_text unknown{"UnknownVersion", "The version of the project is not recognised",
                                              u"无法识别的版本"};
        message_box(language_text_or(unknown));
        return result;
    }
    if (result.outcome == OpenOutcome::Opened && !screen.play_list) return result;
    // The nodes were made without selecting each: what was read is shown as
    // a whole project is.
    refresh_tree();
    return result;
}

}  // namespace

OpenResult open_project_file(screen_struct& screen, const QString& path) {
    QByteArray bytes;
    QString identity;
    // Also a name that is no UTF-8 (plat::file_name_text), as "last_prj" may hold.
    QString unreadable;
    if (plat::read_whole_file(path, &bytes, &unreadable, -1, &identity))
        remember_project_read(path, identity, bytes);
    else if (unreadable.isEmpty())
        unreadable = path;
    project_reading conditions;
    const OpenResult result = open_project(screen, bytes, unreadable, path, &conditions);
    if (result.outcome == OpenOutcome::Opened) remember_project_opened(path, std::move(conditions));
    return result;
}

OpenResult open_project_bytes(screen_struct& screen, QByteArray bytes, const QString& path) {
    return open_project(screen, bytes, QString(), path);
}

QString shutdown_project_path(screen_struct& screen, const QString& folder, QString* error) {
    if (!screen.play_list) return QString();
    control_card_struct& card = screen.play_list->card;
    if (card.Prj_File.isEmpty()) {
        const QString prj = folder.isEmpty() ? plat::programFolder() + QStringLiteral("prj/") : folder;
        for (qint64 n = 0;; ++n) {
            const QString candidate = prj + QStringLiteral("led_%1.led").arg(n);
            if (!QFileInfo::exists(candidate)) {
                card.Prj_File = candidate;
                break;
            }
        }
        QString why;
        if (!plat::make_folder_for(card.Prj_File, &why) && error) *error = why;
    }
    return card.Prj_File;
}

QString project_save_failed_text(const QString& error) {
    return language_text_or(QStringLiteral("Message"), QStringLiteral("SaveProjectFailed"),
                            QStringLiteral("Cannot save the project: %1"), QStringLiteral(u"保存工程失败: %1"))
        .arg(error);
}

void open_project_command(const QString& chosen) {
    screen_struct* screen = current_screen();
    if (chosen.isEmpty() || !screen) return;
    const OpenResult r = open_project_file(*screen, chosen);
    if (r.outcome == OpenOutcome::ReadFailed) message_box(r.error);
}
