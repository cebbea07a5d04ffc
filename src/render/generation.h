#pragma once
// The work folder and the runs that write the play files of the screen they
// are given: every program with its bundle (Send, USB) or the current program
// alone (Preview).
#include <QList>
#include <QString>

#include "model/Struct.h"

namespace render {

// plat::programFolder() + "tmp" (no trailing separator).
QString work_folder();
// The folder, program file and bundle of program k (counted from 1).
QString program_folder(int k);
QString program_file_path(int k);
QString bundle_file_path(int k);

struct bundle_row {
    QString program_name;
    QString bundle_path;
    qint64 size = 0;  // bytes, as the file system reports it
};

// The row of a packed bundle; false, after the message, when the bundle
// cannot be found or read: the lists find a bundle by its row's position, so
// a program without its bundle must stop the run rather than go unlisted.
bool measure_bundle(const QString& program_name, const QString& bundle_path, bundle_row* row);

// Send and USB: refuses overlapping regions (and programs that cannot be
// written) before writing anything; then for every program k writes its play
// files into a freshly emptied prg<k> and packs its bundle. Returns false,
// after the message, at the first failure; rows then hold the programs
// finished before it. The total gauge gets positions 1..count out of
// `total_gauge_maximum` (count + 1 when not given), after showing
// `opening_position` first when one is given and there are programs.
bool write_screen_bundles(const screen_struct& screen, QList<bundle_row>* rows, int total_gauge_maximum = -1,
                          int opening_position = -1);

// Preview: the same checks for the current program; makes every program's
// folder and writes only the current program's play files. True with
// *play_file set when they were written; false without a current program or
// after a refusal or failure (reported).
bool write_current_program(const screen_struct& screen, QString* play_file);

// Names in one message box the content files the last of those runs wrote
// without their content (a missing or unreadable file, a picture that does
// not decode), each as its red log line "[ program ] 的 [ region ] 无法打开文件
// <path>"; nothing when there are none. The commands call it once the run is
// over, so that one bad file neither stops the run nor goes unnoticed.
void tell_files_not_written();

}  // namespace render
