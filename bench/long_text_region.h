#pragma once
// A screen of one 128 x 32 region holding one long text file, the region
// previews drawn as the program draws them: what the long-text and typing
// benchmarks open in the text editor and the subtitle page.
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>

#include "attributes/attribute.h"
#include "model/Struct.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "platform/richtext/document.h"
#include "platform/richtext/files.h"
#include "render/region_preview.h"
#include "screen_bundles.h"
#include "workspace_doubles.h"

namespace bench {

// `characters` of Chinese text in lines of 40 (the line end counted), or in
// one paragraph when `line_end` is a space.
inline QString long_text(qsizetype characters, QChar line_end = QLatin1Char('\n')) {
    const QString line = QString(40, QChar(u'字')) + line_end;
    QString text = line.repeated(characters / line.size() + 1);
    text.truncate(characters);
    return text;
}

// The text saved as `name` in the program folder (by its extension); empty
// when it could not be written.
inline QString write_text(const QString& name, const QString& text) {
    QTextDocument doc;
    richtext::setupDocument(&doc);
    QTextCursor c(&doc);
    c.setCharFormat(richtext::normalTextFormat());
    c.insertText(text);
    const QString path = plat::programFile(name);
    return richtext::saveDocumentFile(&doc, path) ? path : QString();
}

// A screen with one region of the type holding the text as its file; the
// services draw previews as the program does.
struct long_text_region {
    QTemporaryDir dir;
    RecordingNotifier notifier;
    render::preview_panel_standin standin;
    std::unique_ptr<render::region_preview> preview;
    window_struct* region = nullptr;
    QString path;  // empty when the file could not be written

    long_text_region(int type, const char* name, const QString& text) {
        plat::setProgramFolder(dir.path() + "/");
        reset_services();
        services().notifier = &notifier;
        screen_struct* screen = fresh_screen(128, 32, 1, 0, 0);
        add_program(screen);
        add_window(screen, type);
        region = screen->play_list->current_program->current_region;
        region->Panel_Left = region->Panel_Top = 0;
        region->Panel_Width = 128;
        region->Panel_Height = 32;
        path = write_text(QString::fromLatin1(name), text);
        add_file(screen, path);
        preview = std::make_unique<render::region_preview>(standin);
        render::install_region_preview(*preview);
    }
    ~long_text_region() {
        reset_services();
        destroy_media_edt();
        plat::setProgramFolder(QString());
    }
};

// The panel as the previews' panel while it lives, its subtitle page shown.
struct shown_subtitle_page {
    TForm3 panel;
    long_text_region& setup;
    explicit shown_subtitle_page(long_text_region& s) : setup(s) {
        setup.preview->set_panel(panel);
        panel.show_page(4);
        panel.show();
    }
    ~shown_subtitle_page() { setup.preview->set_panel(setup.standin); }
};

}  // namespace bench
