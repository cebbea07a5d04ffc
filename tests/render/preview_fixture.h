#pragma once
// A region panel that keeps the picture it is given, an attribute panel that
// records the page counts it is shown, and a preview test with a hand-built
// screen, a fixed clock and the pixel helpers the preview tests share.
#include <QImage>
#include <QTextDocument>
#include <set>

#include "platform/gfx/canvas.h"
#include "platform/richtext/picture_reading.h"
#include "render/field_values.h"
#include "render/region_preview.h"
#include "render_fixture.h"
#include "test_support.h"

namespace rtest {

class PicturePanel : public RegionPanel {
public:
    void setDesignMode(bool) override {}
    void hide() override {}
    void repaintPicture() override { ++repaints; }
    QImage* picture() override { return &shown; }

    QImage shown;
    int repaints = 0;
};

class RecordingPreviewPanel : public render::preview_panel {
public:
    int loading_flag() const override { return loading; }
    void show_page_count(const window_struct&, int row, int count) override { shown.push_back({row, count}); }
    const QTextDocument* unsaved_subtitle(const QString& path) const override {
        return path == unsaved_path ? &unsaved : nullptr;
    }

    int loading = 0;
    std::vector<std::pair<int, int>> shown;  // file row, page count
    QString unsaved_path;
    QTextDocument unsaved;
};

class PreviewTest : public PlayFileTest {
protected:
    void SetUp() override {
        PlayFileTest::SetUp();
        services().now = [this] { return clock; };
        richtext::forgetPictureReads();
    }
    // The region's preview as its panel shows it.
    const gfx::Bitmap& draw(window_struct* r) {
        r->region_panel = &panel;
        return preview.draw_window_preview(*r);
    }
    // The same once the pictures of its document are in (they are read
    // while the window goes on, unless some document holds them, or held
    // them, already).
    const gfx::Bitmap& draw_read(window_struct* r) {
        const gfx::Bitmap& drawn = draw(r);
        if (!preview.reading_documents()) return drawn;
        EXPECT_TRUE(testsupport::waitUntil([&] { return !preview.reading_documents(); }));
        return draw(r);
    }
    window_struct* region(int type, int w, int h, u8 border = 0) {
        return s.region(p, QStringLiteral("R%1").arg(++regions), type, 0, 0, w, h, border);
    }

    QDateTime clock{QDate(2024, 5, 6), QTime(3, 0, 0)};
    HandScreen s{512, 256, 2};
    program_struct* p = s.program("P");
    PicturePanel panel;
    RecordingPreviewPanel attributes;
    render::region_preview preview{attributes};
    int regions = 0;
};

inline std::set<plat::WinColor> colours_in(const gfx::Bitmap& b, const QRect& area) {
    std::set<plat::WinColor> out;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) out.insert(b.pixel(x, y));
    return out;
}

// The smallest rectangle holding every pixel that is not black (null when
// all is black).
inline QRect lit_box(const gfx::Bitmap& b) {
    QRect box;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y)) box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace rtest
