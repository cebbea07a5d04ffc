#include "project_reading.h"

#include "element_attributes.h"
#include "model/Struct.h"
#include "model/services.h"

#include <memory>
#include <pugixml.hpp>

namespace {

// The services as a reading in a screen of its own needs them: nobody to tell
// or ask, no workspace, the open's clock and language. Put back on every way
// out; nothing runs meanwhile that could see them.
class quiet_services {
public:
    quiet_services(const QDateTime& now, const LanguageFile* language) : saved_(services()) {
        ModelServices& s = services();
        s.log = nullptr;
        s.notifier = nullptr;
        s.workspace = nullptr;
        s.language_ini = language;
        s.draw_window_preview = nullptr;
        s.now = [now] { return now; };
    }
    ~quiet_services() {
        ModelServices& s = services();
        s.log = saved_.log;
        s.notifier = saved_.notifier;
        s.workspace = saved_.workspace;
        s.language_ini = saved_.language_ini;
        s.draw_window_preview = std::move(saved_.draw_window_preview);
        s.now = std::move(saved_.now);
    }
    quiet_services(const quiet_services&) = delete;
    quiet_services& operator=(const quiet_services&) = delete;

private:
    ModelServices saved_;
};

// A screen of its own, with the open's screen and card; its programs go
// with it.
struct scratch_screen {
    explicit scratch_screen(const project_reading& r) {
        list.card = r.card;
        screen.name = r.screen_name;
        screen.max_programs = r.max_programs;
        screen.max_regions = r.max_regions;
        screen.max_files = r.max_files;
        screen.play_list = &list;
    }
    ~scratch_screen() { clear_project(&screen); }
    scratch_screen(const scratch_screen&) = delete;
    scratch_screen& operator=(const scratch_screen&) = delete;

    play_list_struct list;
    screen_struct screen;
};

}  // namespace

project_reading reading_conditions(const screen_struct& screen, const QString& path, const QDateTime& now) {
    project_reading r;
    r.path = path;
    r.now = now;
    r.screen_name = screen.name;
    r.max_programs = screen.max_programs;
    r.max_regions = screen.max_regions;
    r.max_files = screen.max_files;
    if (screen.play_list) r.card = screen.play_list->card;
    r.language = services().language_ini;
    if (const auto* file = dynamic_cast<const IniLanguageFile*>(r.language)) r.language_file = file->fileName();
    if (const WorkspaceCommands* ws = services().workspace) r.regions_per_program = ws->regions_per_program();
    return r;
}

OpenResult read_project_document(screen_struct& screen, QByteArray& bytes, const QString& path,
                                 int regions_per_program) {
    OpenResult result;
    pugi::xml_document doc;
    if (doc.load_buffer_inplace(bytes.data(), size_t(bytes.size()), pugi::parse_default | pugi::parse_declaration)
            .status != pugi::status_ok) {
        result.outcome = OpenOutcome::LoadFailed;
        return result;
    }
    result.outcome = check_project_root(doc);
    if (result.outcome != OpenOutcome::Opened || !screen.play_list) return result;
    control_card_struct& card = screen.play_list->card;
    card.Prj_File = path;
    try {
        const pf::parsed_bytes parsed(bytes.constData(), size_t(bytes.size()));
        read_project_xml(screen, doc.document_element(), regions_per_program);
    } catch (const pf::ReadError& e) {
        result.outcome = OpenOutcome::ReadFailed;
        result.error = e.text();
    } catch (const std::exception& e) {
        result.outcome = OpenOutcome::ReadFailed;
        result.error = QString::fromLocal8Bit(e.what());
    }
    // The partial project must not be saved over the file it came from.
    if (result.outcome == OpenOutcome::ReadFailed) card.Prj_File.clear();
    return result;
}

QByteArray project_as_read(const project_reading& r, QByteArray bytes) {
    // The language file is read again by its name (its parsed text is shared
    // while the file stays as it was); another kind of language only while
    // it is still the one in use.
    std::unique_ptr<IniLanguageFile> file;
    const LanguageFile* language = nullptr;
    if (!r.language_file.isEmpty()) {
        file = language_file_at(r.language_file);
        if (!file) return {};
        language = file.get();
    } else if (r.language) {
        if (services().language_ini != r.language) return {};
        language = r.language;
    }
    const quiet_services quiet(r.now, language);
    scratch_screen scratch(r);
    if (read_project_document(scratch.screen, bytes, r.path, r.regions_per_program).outcome != OpenOutcome::Opened)
        return {};
    return project_file_bytes(scratch.screen);
}
