// Selecting only shows: a project holding every region kind, opened from its
// file, then every node selected in turn and saved again, is the file it
// was, apart from its comment line, and the content files are untouched.
#include <QFile>

#include "fixture.h"
#include "model/projectfile/project_file.h"
#include "render/field_values.h"
#include "test_support.h"
#include "workspace/Dll_interface.h"

using testsupport::readFile;

namespace {

// The file's lines without the comment.
QList<QByteArray> without_comment(const QByteArray& file) {
    QList<QByteArray> lines = file.split('\n');
    lines.removeIf([](const QByteArray& l) { return l.trimmed().startsWith("<!--"); });
    return lines;
}

using FillInvariance = PanelTest;

TEST_F(FillInvariance, AProjectOfEveryKindIsSavedAsItWasOpened) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(LED_BIN_DIR "/Weather.dll"), dir.path() + "/Weather.dll"));
    ASSERT_TRUE(bind_weather_library(dir.path() + "/Weather.dll"));
    services().now = [] { return QDateTime(QDate(2014, 5, 6), QTime(7, 8, 9)); };
    screen()->max_regions = 16;
    const QString subtitle = dir.path() + "/news.txt";
    const QByteArray subtitle_bytes = "{\\rtf1\\ansi {\\colortbl;\\red0\\green0\\blue0;}\\cf1\\fs600 Big}";
    ASSERT_TRUE(testsupport::writeFile(subtitle, subtitle_bytes));
    const QString weather_file = dir.path() + QStringLiteral(u"/weather_tmp/海淀.ini");
    ASSERT_TRUE(testsupport::writeFile(weather_file, "[WeatherInfo]\r\n5=300\r\n"));

    for (int type = REGION_TIME; type <= REGION_WEATHER; ++type) {
        ASSERT_TRUE(tree.add_region_ui(type)) << type;
        window_struct* w = region();
        switch (type) {
        case REGION_SUBTITLE:
            ASSERT_TRUE(add_file(screen(), subtitle));
            w->current_file->In_Action = 255;
            w->current_file->Enter_Stay = 65535;
            w->current_file->Algin = 2;
            break;
        case REGION_FESTIVAL:
            w->Text = QStringLiteral(u"1|?|0x0101|?|春节\r\n9|?|x|?|odd\r\n0|?|769|?|a|?|\r\n");
            w->Font_Size = 4;  // below the spin's range
            w->Font_Color = 6;
            w->festival_selection = 2;
            break;
        case REGION_WEATHER:
            w->County = QStringLiteral(u"海淀");
            w->Font_Size = 0;
            w->Font_Para = 0x4F;
            w->Show_Type = 2;
            break;
        default:
            break;
        }
    }
    tree.sbtn_programClick();
    ASSERT_TRUE(tree.add_region_ui(REGION_WEATHER));
    region()->Province = QStringLiteral(u"火星");  // no such province
    region()->Custom_Str = QStringLiteral("0\r\n1\r\n");
    ASSERT_TRUE(tree.add_region_ui(REGION_FESTIVAL));

    const QString path = dir.path() + "/every.led";
    // Saved once more after opening, so that the file names itself.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(write_project_file(*screen(), path).ok);
        ASSERT_EQ(open_project_file(*screen(), path).outcome, OpenOutcome::Opened);
    }
    const QByteArray opened = readFile(path);
    panel->FormShow();
    redraws = 0;  // the reader draws what it read
    ASSERT_EQ(screen()->play_list->first_program->region_count, 11);

    for (int p = 0; p < screen()->play_list->program_count; ++p) {
        select_program_node(p);
        for (int r = 0; r < program()->region_count; ++r) select_region_node(p, r);
    }
    select_program_node(0);
    panel->commit_pending_edits();

    const QString again = dir.path() + "/again.led";
    ASSERT_TRUE(write_project_file(*screen(), again).ok);
    const QList<QByteArray> saved = without_comment(readFile(again)), before = without_comment(opened);
    ASSERT_EQ(saved.size(), before.size());
    for (qsizetype i = 0; i < saved.size(); ++i) EXPECT_EQ(saved[i].toStdString(), before[i].toStdString());
    EXPECT_EQ(readFile(subtitle), subtitle_bytes);
    EXPECT_EQ(readFile(weather_file), "[WeatherInfo]\r\n5=300\r\n");  // shown, not fetched
    EXPECT_EQ(render::shared_field_values().entries[5], 44);
    EXPECT_EQ(redraws, 1);  // the weather region, shown with its file's values
    unbind_weather_library();
    render::shared_field_values().entries.fill(0);
}

}  // namespace
