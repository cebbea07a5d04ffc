/*
 * Generates a screen's programs into numbered folders under the program's tmp folder. The work
 * starts only after the overlap check, and for bundles only after every program passes the
 * can-be-written check. write_screen_bundles writes, packs and measures each program in list
 * order, filling one bundle row per program and stopping at the first failure.
 * write_current_program creates each folder but writes only the current program's play file. The
 * list of unreadable files is cleared at the start of each run and reported by
 * tell_files_not_written.
 */
#include "render/generation.h"

#include <QDir>
#include <QFileInfo>

#include "model/message_text.h"
#include "platform/apppaths.h"
#include "platform/file_failure.h"
#include "render/generation_progress.h"
#include "render/program_bundle.h"
#include "render/program_file.h"
#include "render/render_messages.h"

namespace render {

namespace {

// A failure is shown to the user here, so callers only return false.
bool make_folder(const QString& path) {
    QString error;
    if (plat::make_folders(path, &error)) return true;
    show_failure(file_failed_message(path, error));
    return false;
}

}  // namespace

bool measure_bundle(const QString& program_name, const QString& bundle_path, bundle_row* row) {
    const QFileInfo info(bundle_path);
    if (!info.isFile() || !info.isReadable()) {
        show_failure(file_failed_message(bundle_path, plat::read_failure(bundle_path)));
        return false;
    }
    // The row is optional; a null pointer only checks that the file is readable.
    if (row) *row = {program_name, bundle_path, info.size()};
    return true;
}

QString work_folder() { return plat::programFolder() + QStringLiteral("tmp"); }

// Program k = 3 lives in tmp/prg3 and gets prg3.prg and prg3.prz.
QString program_folder(int k) { return work_folder() + QStringLiteral("/prg%1").arg(k); }

QString program_file_path(int k) { return program_folder(k) + QStringLiteral("/prg%1.prg").arg(k); }

QString bundle_file_path(int k) { return program_folder(k) + QStringLiteral("/prg%1.prz").arg(k); }

bool write_screen_bundles(const screen_struct& screen, QList<bundle_row>* rows, int total_gauge_maximum,
                          int opening_position) {
    // Rows are cleared first and appended one per finished program, so a failure leaves the rows
    // of the programs done before it.
    if (rows) rows->clear();
    clear_files_not_written();
    const play_list_struct* list = screen.play_list;
    if (!list || check_region_overlap(list)) return false;
    const auto programs = programs_of(*list);
    for (const program_struct* p : programs)
        if (!program_can_be_written(*p, list->card)) return false;
    if (!make_folder(work_folder())) return false;

    GenerationProgress& progress = generation_progress();
    // One picture store serves every program of the run.
    work_pictures work;
    const int count = int(programs.size());
    // A negative maximum means this screen alone: one step per program plus one.
    const int gauge_maximum = total_gauge_maximum < 0 ? count + 1 : total_gauge_maximum;
    // A non-negative opening position shows the gauge there before the first program.
    if (opening_position >= 0 && count > 0) progress.set_program(opening_position, gauge_maximum, QString());
    for (int k = 1; k <= count; ++k) {
        program_struct* p = programs[k - 1];
        progress.set_program(k, gauge_maximum, p->Program_Name.str());
        progress.set_item_gauge(2, 1);
        // generation_goes_on is checked before each program, so a stop takes effect between
        // programs.
        if (!generation_goes_on() || !make_folder(program_folder(k))) return false;
        if (!write_program_file(screen, *p, program_folder(k), QStringLiteral("prg%1").arg(k), &work)) return false;
        if (!pack_program_bundle(program_file_path(k))) return false;
        bundle_row row;
        if (!measure_bundle(p->Program_Name.str(), bundle_file_path(k), &row)) return false;
        if (rows) rows->append(row);
    }
    return true;
}

bool write_current_program(const screen_struct& screen, QString* play_file) {
    if (play_file) play_file->clear();
    clear_files_not_written();
    const play_list_struct* list = screen.play_list;
    if (!list || check_region_overlap(list)) return false;
    const auto programs = programs_of(*list);
    const int current = list->current_program_index;
    const bool has_current = current >= 0 && current < int(programs.size());
    if (has_current && !program_can_be_written(*programs[current], list->card)) return false;
    if (!make_folder(work_folder())) return false;

    GenerationProgress& progress = generation_progress();
    const int count = int(programs.size());
    for (int k = 1; k <= count; ++k) {
        program_struct* p = programs[k - 1];
        progress.set_program(k, count + 1, p->Program_Name.str());
        if (!generation_goes_on() || !make_folder(program_folder(k))) return false;
        // The index is 0-based and k is 1-based, so only the current program's file is written.
        // The other folders are still created.
        if (k == current + 1) {
            progress.set_item_gauge(2, 1);
            if (!write_program_file(screen, *p, program_folder(k), QStringLiteral("prg%1").arg(k))) return false;
            if (play_file) *play_file = program_file_path(k);
        }
    }
    // With no valid current index, every folder is made and the result is still false.
    return has_current;
}

void tell_files_not_written() {
    const QStringList& lines = files_not_written();
    if (lines.isEmpty()) return;
    // A long list stays readable on the screen; the log holds every line.
    constexpr int shown_lines = 20;
    static constexpr message_text not_shown{"FilesNotShown",
                                            "These files cannot be read; the programs will not show their content:",
                                            u"以下文件无法打开,节目中不会显示它们的内容:"};
    static constexpr message_text in_all{"FilesInAll", "... %1 files in all", u"…… 共 %1 个文件"};
    QStringList text{language_text_or(not_shown)};
    // Only the first 20 names are shown, followed by the total count when there are more.
    text += lines.mid(0, shown_lines);
    if (lines.size() > shown_lines) text << language_text_or(in_all).arg(lines.size());
    show_message(text.join(QLatin1Char('\n')));
}

}  // namespace render
