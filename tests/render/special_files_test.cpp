// A project whose File entries name a FIFO, a socket, a folder or a device
// (as a project from elsewhere may): opening it draws every region without
// waiting on any of them, and a run writes without them and names them.
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

#include "model/list_ops.h"
#include "model/projectfile/project_file.h"
#include "model/root.h"
#include "preview_fixture.h"
#include "render/content_files.h"
#include "render/generation.h"
#include "render/render_messages.h"
#include "test_support.h"

namespace {

class SpecialFiles : public rtest::PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        destroy_media_edt();
        ensure_media_edt();
        render::install_region_preview(preview);
    }
    void TearDown() override {
        destroy_media_edt();
        PreviewTest::TearDown();
    }
};

TEST_F(SpecialFiles, AProjectNamingThemOpensAndRunsWithoutWaiting) {
    QStringList pages, subtitles;
    ASSERT_TRUE(QDir().mkpath(path("special")));
    for (const testsupport::special_file& f : testsupport::special_files(path("special"))) pages << f.path;
    // FIFOs under every name a region reads by its extension.
    for (const char* name : {"pipe.rvt", "pipe.rtf", "pipe.txt", "pipe.gif", "sub.rtf", "sub.txt"}) {
        const QString fifo = path(QString::fromLatin1(name));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        (fifo.contains("sub") ? subtitles : pages) << fifo;
    }
    screen_struct* screen = current_screen();
    screen->play_list->card.Screen_Width = 256;
    screen->play_list->card.Screen_Height = 64;
    ASSERT_TRUE(add_program(screen));
    ASSERT_TRUE(add_window(screen, REGION_IMAGE_TEXT));
    window_struct* page = screen->play_list->current_program->current_region;
    for (const QString& p : pages) ASSERT_TRUE(add_file(screen, p)) << p.toStdString();
    ASSERT_TRUE(add_window(screen, REGION_SUBTITLE));
    for (const QString& p : subtitles) ASSERT_TRUE(add_file(screen, p)) << p.toStdString();
    window_struct* subtitle = screen->play_list->current_program->current_region;
    for (window_struct* r : {page, subtitle}) {
        r->Panel_Left = r == page ? 0 : 128;
        r->Panel_Top = 0;
        r->Panel_Width = 128;
        r->Panel_Height = 32;
    }
    const QString project = path("special.led");
    ASSERT_TRUE(write_project_file(*screen, project).ok);

    testsupport::within_deadline("opening the project", [&] {
        EXPECT_EQ(open_project_file(*current_screen(), project).outcome, OpenOutcome::Opened);
    });
    ASSERT_EQ(current_screen()->play_list->first_program->region_count, 2);

    // The subtitle region stops its program's run, named with its file.
    notifier.messages.clear();
    QList<render::bundle_row> rows;
    testsupport::within_deadline("writing the play files", [&] {
        EXPECT_FALSE(render::write_screen_bundles(*current_screen(), &rows));
    });
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_TRUE(notifier.messages[0].contains(subtitles[0])) << notifier.messages[0].toStdString();

    // Without the subtitle, every page file with a kind is written without
    // its content and named with the reason (a name without an extension has
    // no content).
    ASSERT_TRUE(delete_window(current_screen()));
    notifier.messages.clear();
    testsupport::within_deadline("writing the play files", [&] {
        EXPECT_TRUE(render::write_screen_bundles(*current_screen(), &rows));
    });
    const QStringList& skipped = render::files_not_written();
    for (const QString& page : pages) {
        if (render::content_kind_of(page) == render::content_kind::none) continue;
        EXPECT_TRUE(std::any_of(skipped.begin(), skipped.end(), [&](const QString& l) { return l.contains(page + ": "); }))
            << page.toStdString();
    }
}

}  // namespace
