#pragma once
// A screen built by hand for the play-file tests, a recording message box and
// message log, and a temporary program folder.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "model/Struct.h"
#include "model/services.h"
#include "platform/apppaths.h"

namespace rtest {

class RecordingNotifier : public Notifier {
public:
    void message_box(const QString& text, const QString&) override { messages.push_back(text); }
    bool confirm(const QString&, const QString&) override { return true; }
    bool input_box(const QString&, const QString&, QString*) override { return false; }
    std::vector<QString> messages;
};

// The message log: each line as "<colour in hex> <text>".
class RecordingLog : public MessageLog {
public:
    void log_message(plat::WinColor colour, const QString& text) override {
        lines.push_back(QString::number(colour, 16) + ' ' + text);
    }
    std::vector<QString> lines;
};

// Programs and regions linked as the model links them, owned here.
class HandScreen {
public:
    HandScreen(int width, int height, u8 colour) {
        list.card.Screen_Width = width;
        list.card.Screen_Height = height;
        list.card.Screen_Color = colour;
        screen.play_list = &list;
    }

    program_struct* program(const QString& name) {
        programs_.push_back(std::make_unique<program_struct>());
        program_struct* p = programs_.back().get();
        p->Program_Name = name;
        p->owner = &list;
        append(list.first_program, p);
        list.current_program = p;
        list.current_program_index = list.program_count++;
        return p;
    }

    window_struct* region(program_struct* p, const QString& name, int type, int left, int top, int width, int height,
                          u8 border = 0) {
        regions_.push_back(std::make_unique<window_struct>());
        window_struct* r = regions_.back().get();
        r->Panel_Name = name;
        r->type = type;
        r->Panel_Left = left;
        r->Panel_Top = top;
        r->Panel_Width = width;
        r->Panel_Height = height;
        r->Panel_Frame = border;
        r->owner = p;
        append(p->first_region, r);
        p->current_region = r;
        p->current_region_index = p->region_count++;
        return r;
    }

    // A content file at the end of the region's file list.
    file_struct* file(window_struct* r, const QString& path, int v_align = 0) {
        files_.push_back(std::make_unique<file_struct>());
        file_struct* f = files_.back().get();
        f->path.set(path);
        f->V_Align = v_align;
        append(r->first_file, f);
        r->current_file = f;
        r->current_file_index = r->file_count++;
        return f;
    }

    play_list_struct list;
    screen_struct screen;  // holds `list`

private:
    // Links a node at the end of a circular list, as the model does.
    template <typename Node> static void append(Node*& first, Node* n) {
        if (!first) {
            first = n;
            n->prev = n->next = n;
            return;
        }
        Node* last = first->prev;
        last->next = n;
        n->prev = last;
        n->next = first;
        first->prev = n;
    }

    std::vector<std::unique_ptr<program_struct>> programs_;
    std::vector<std::unique_ptr<window_struct>> regions_;
    std::vector<std::unique_ptr<file_struct>> files_;
};

class PlayFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        plat::setProgramFolder(dir.path() + "/");
        reset_services();
        services().notifier = &notifier;
        services().log = &log;
    }
    void TearDown() override {
        reset_services();
        plat::setProgramFolder(QString());
    }
    QString path(const QString& rel) const { return dir.path() + "/" + rel; }

    QTemporaryDir dir;
    RecordingNotifier notifier;
    RecordingLog log;
};

inline unsigned xorAll(const QByteArray& b) {
    unsigned acc = 0;
    for (char c : b) acc ^= std::uint8_t(c);
    return acc;
}

// The check byte a file must carry: XOR of every byte but the one at 9.
inline char checkByteOf(QByteArray b) {
    b[9] = 0;
    return char(xorAll(b));
}

}  // namespace rtest
