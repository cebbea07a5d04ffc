#pragma once
// Programs whose regions reach past where a narrower screen ends, where their
// regions are, and where the program files written for them place each item.
#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "model/Struct.h"
#include "render/generation.h"
#include "test_support.h"
#include "workspace/mainform.h"

namespace wide {

struct placed_region {
    int left, top, width, height;
};

// A program of festival regions (their items are empty files) at these
// rectangles, added through the main window's commands.
inline void add_program(std::initializer_list<placed_region> regions) {
    Form1->sbtn_programClick();
    for (const placed_region& r : regions) {
        ASSERT_TRUE(Form1->add_region_ui(REGION_FESTIVAL));
        window_struct* w = current_screen()->play_list->current_program->current_region;
        w->Panel_Left = r.left;
        w->Panel_Top = r.top;
        w->Panel_Width = r.width;
        w->Panel_Height = r.height;
    }
}

// On the 512 x 32 screen: a region at x 154, 358 wide, in the first program,
// and the same beside one that a 128-wide screen keeps in the second.
inline void add_two_programs_past_128() {
    add_program({{154, 0, 358, 32}});
    add_program({{0, 0, 100, 32}, {154, 0, 358, 32}});
}

inline int be16(const QByteArray& b, int at) { return (std::uint8_t(b[at]) << 8) | std::uint8_t(b[at + 1]); }

// Bytes 112..115 of a program file: the screen's width and height.
inline QSize screen_of(const QByteArray& prg) {
    return prg.size() < 176 ? QSize() : QSize(be16(prg, 112), be16(prg, 114));
}

// "x,y wxh"
inline std::string rect_text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The regions of every program of the current screen, one line per program
// ("x,y wxh; x,y wxh").
inline std::vector<std::string> region_rects() {
    std::vector<std::string> out;
    const play_list_struct* list = current_screen()->play_list;
    const program_struct* p = list->first_program;
    for (int k = 0; p && k < list->program_count; ++k, p = p->next) {
        std::string line;
        const window_struct* w = p->first_region;
        for (int i = 0; w && i < p->region_count; ++i, w = w->next)
            line += (i ? "; " : "") + rect_text(QRect(w->Panel_Left, w->Panel_Top, w->Panel_Width, w->Panel_Height));
        out.push_back(line);
    }
    return out;
}

// Writes the play files of the current screen as Send does and returns, one
// line per program file, the rectangles of its items but the spoken text's
// (which has no place), after checking that each lies inside the screen the
// file describes.
inline std::vector<std::string> written_items(QSize screen) {
    std::vector<std::string> out;
    QList<render::bundle_row> rows;
    EXPECT_TRUE(render::write_screen_bundles(*current_screen(), &rows));
    for (int k = 1; k <= rows.size(); ++k) {
        const QByteArray prg = testsupport::readFile(render::program_file_path(k));
        EXPECT_EQ(screen_of(prg), screen) << "prg" << k;
        std::string line;
        const int count = prg.size() < 176 ? 0 : std::uint8_t(prg[161]);
        for (int i = 0; i < count && 176 + 32 * (i + 1) <= prg.size(); ++i) {
            const int e = 176 + 32 * i;
            if (prg[e + 1] == 'O') continue;
            const QRect r(be16(prg, e + 2), be16(prg, e + 4), be16(prg, e + 6), be16(prg, e + 8));
            EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(r)) << "prg" << k << ": " << rect_text(r);
            line += (line.empty() ? "" : "; ") + rect_text(r);
        }
        out.push_back(line);
    }
    return out;
}

}  // namespace wide
