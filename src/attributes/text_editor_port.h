#pragma once
// What the image/text page asks of the text editor (TForm7): edit one
// document of the current region's current file, modally. The editor loads
// the file itself; when the call returns every edit is saved.
#include <QString>

class text_editor_port {
public:
    virtual ~text_editor_port() = default;
    // Resets the editor, loads the document at `path` (".rvt" or ".rtf"),
    // lays it out `text_width` pixels wide, and runs the editor until the
    // operator closes it. False when the document could not be loaded (the
    // editor then says why and is not shown).
    virtual bool edit_document(const QString& path, int text_width) = 0;
};
