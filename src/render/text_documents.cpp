/*
 * Handles the file side of an image/text region's documents: finding a free numbered .rvt path,
 * writing an empty document and attaching it to the current region. It also holds helpers for
 * names, extensions, insert filters, palette combos and line spacing. create_text_document works
 * in order: current-region check, free name, path check, folder and file write, then add_file. If
 * add_file fails, the written file is removed again.
 */
#include "render/text_documents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "model/Struct.h"
#include "model/message_text.h"
#include "platform/file_failure.h"
#include "platform/richtext/document.h"
#include "platform/richtext/files.h"
#include "platform/richtext/rvt.h"
#include "render/content_files.h"

namespace render {

namespace {
// Only the file name is searched, from its last dot, and the dot is kept: "a.b/c" gives an empty
// string and "x.tar.gz" gives ".gz".
QString extension_of(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}
}  // namespace

QString new_document_path(const QString& folder, int program_index) {
    return free_numbered_path(folder, QStringLiteral("txt"), program_index, QStringLiteral(".rvt"), kMaxDocumentNumber);
}

bool create_text_document(screen_struct* screen, const QString& folder, QString* path, QString* why) {
    current_items at;
    // Fails unless the screen has a current region; at then holds the list and region used below.
    if (!current_or_refuse(screen, current_level::region, &at, QString(), current_level::program, why)) return false;
    const QString name = new_document_path(folder, at.list->current_program_index);
    if (name.isEmpty()) {
        static constexpr message_text used_up{"DocumentNumbersUsedUp", "Every document number is used!",
                                              u"文档编号已用完!"};
        if (why) *why = language_text_or(used_up);
        return false;
    }
    // Checked before any folder or file is made, so a path that does not fit leaves nothing on
    // disk.
    if (!file_path_fits(name, nullptr, why)) return false;
    QTextDocument doc;
    richtext::setupDocument(&doc);
    QString error;
    if (!plat::make_folder_for(name, &error) || !richtext::saveRvtFile(&doc, name, &error)) {
        static constexpr message_text not_made{"DocumentNotCreated", "Cannot create the document: %1",
                                               u"文档无法创建: %1"};
        if (why) *why = language_text_or(not_made).arg(error);
        return false;
    }
    if (!add_file(screen, name, why)) {
        // The file is already written but the model refused it, so it is deleted rather than left
        // unattached.
        QFile::remove(name);
        return false;
    }
    // add_file made the new node the region's current file, so these settings land on it.
    at.region->current_file->current_page = 0;
    at.region->current_file->V_Align = 1;
    if (path) *path = name;
    return true;
}

QString rvt_save_name(const QString& chosen) {
    return extension_of(chosen) == QLatin1String(".rvt") ? chosen : chosen + QStringLiteral(".rvt");
}

bool is_gif_path(const QString& path) {
    const QString ext = extension_of(path);
    return ext == QLatin1String(".gif") || ext == QLatin1String(".GIF");
}

bool is_editable_document(const QString& path) {
    const QString ext = extension_of(path);
    return ext == QLatin1String(".rvt") || ext == QLatin1String(".rtf");
}

const char kInsertFileFilter[] =
    "RVT Files(*.rvt)|*.rvt|RTF Files(*.rtf)|*.rtf|Text Files - autodetect (*.txt)|*.txt|"
    "ANSI Text Files (*.txt)|*.txt|Unicode Text Files (*.txt)|*.txt|OEM Text Files (*.txt)|*.txt";

bool insert_document_file(QTextCursor& cursor, const QString& path, int filter, QString* error,
                          qsizetype max_characters) {
    using richtext::TextEncoding;
    // The file picks its reader; the text filters that name a code page say
    // how a text file is read, the others leave it to the one rule.
    static constexpr TextEncoding kTextFilters[] = {TextEncoding::Ansi, TextEncoding::Unicode, TextEncoding::Oem};
    // Filters 4 to 6 name an encoding (4 Ansi, 5 Unicode, 6 OEM); every other number detects.
    // Filter 5 reads kTextFilters[1].
    const TextEncoding encoding = filter >= 4 && filter <= 6 ? kTextFilters[filter - 4] : TextEncoding::Detect;
    // One edit block, so a single undo removes the whole insert.
    cursor.beginEditBlock();
    const bool ok = richtext::insertDocumentFile(cursor, path, encoding, error, max_characters);
    cursor.endEditBlock();
    return ok;
}

plat::WinColor palette_item_colour(int index, int item_count) {
    // The palette row follows the combo size: 7 or more items use row 2, 3 to 6 use row 1, and
    // fewer use row 0.
    const int row = item_count >= 7 ? 2 : item_count >= 3 ? 1 : 0;
    return palette_colour(u8(row), index);
}

int palette_item_of(plat::WinColor colour, int item_count) {
    // At most 7 items are searched. An unmatched colour gives 0, the same as a match on the first
    // item.
    const int n = std::min(item_count, 7);
    for (int i = 0; i < n; ++i)
        if (palette_item_colour(i, item_count) == colour) return i;
    return 0;
}

QString line_spacing_text(int percent) {
    // Tenths are truncated: 150 gives "1.5", 125 gives "1.2" and 95 gives "0.9".
    return QStringLiteral("%1.%2").arg(QString::number(percent / 100), QString::number((percent / 10) % 10));
}

}  // namespace render
