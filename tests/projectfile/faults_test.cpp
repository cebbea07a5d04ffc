// The reader's limits, unsafe names, text capacities and the File elements,
// package export included.
#include "doubles.h"

#include <QDir>
#include <QFile>

#include <pugixml.hpp>

namespace {

// Builds one 8 by 8 Panel at the origin with the given type code; extra attributes follow the type
// and inner becomes its children, so each test varies only what it checks.
QByteArray panel(const char* type, const QByteArray& inner, const QByteArray& extra = QByteArray()) {
    return "<Panel Panel_Name=\"n\" Panel_Left=\"0\" Panel_Top=\"0\" Panel_Width=\"8\" Panel_Height=\"8\" "
           "Panel_Type=\"" +
           QByteArray(type) + "\" " + extra + ">" + inner + "</Panel>";
}

// Wraps programs in one Screen carrying screen_attrs, inside a Media element of version 1.0.0, so
// the file opens.
QByteArray media(const QByteArray& screen_attrs, const QByteArray& programs) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Media Version=\"1.0.0\"><Screen " + screen_attrs + ">" +
           programs + "</Screen></Media>";
}

}  // namespace

// A Screen_P_Max of 1 lets one program in; the second is refused whole, so its Play_Mode, Frame
// and panel must not land on the first.
TEST_F(ProjectFileTest, ProgramRefusedByTheLimitFillsNothing) {
    const QString file = path("limit.led");
    ASSERT_TRUE(testsupport::writeFile(
        file, media("Screen_P_Max=\"1\"", "<Program Program_Name=\"first\" Play_Mode=\"3\"/>"
                                          "<Program Program_Name=\"second\" Play_Mode=\"2\" Frame=\"1\">" +
                                              panel("67", "<Attribute/>") + "</Program>")));
    ASSERT_EQ(open_project_file(*screen(), file).outcome, OpenOutcome::Opened);
    ASSERT_EQ(screen()->play_list->program_count, 1);
    program_struct* p = program(0);
    EXPECT_EQ(p->Program_Name.str(), "first");
    EXPECT_EQ(p->Play_Mode, 3);
    EXPECT_EQ(p->Frame, 0);
    EXPECT_EQ(p->region_count, 0);
    // The refusal is logged once, not once per attribute or panel of the refused program.
    EXPECT_EQ(log.count(QStringLiteral(u"节目数量已满!")), 1);
}

// With a Screen_W_Max of 3, panels 0 to 2 become regions and the fourth is skipped, while the
// program itself still opens.
TEST_F(ProjectFileTest, RegionLimitSkipsTheFourthPanel) {
    const QString file = path("regions.led");
    QByteArray panels;
    for (int i = 0; i < 4; ++i) panels += panel("87", "<Attribute Win_NO=\"" + QByteArray::number(i) + "\"/>");
    ASSERT_TRUE(testsupport::writeFile(
        file, media("Screen_W_Max=\"3\"", "<Program Program_Name=\"p\">" + panels + "</Program>")));
    ASSERT_EQ(open_project_file(*screen(), file).outcome, OpenOutcome::Opened);
    EXPECT_EQ(program(0)->region_count, 3);
    // Win_NO of this panel type lands in Custom_Com, so a third region holding "2" shows that the
    // first three panels were the ones kept.
    EXPECT_EQ(region(0, 2)->Custom_Com.str(), "2");
    // The region refusal goes to a message box, unlike the program and file refusals, which go to
    // the log.
    EXPECT_EQ(notifier.boxes, QStringList{QStringLiteral(u"窗口数量已满!")});
}

// Over-long texts are cut to what each field holds rather than failing the read: 250 characters
// become 199, 40 become 31 and 20 become 15.
TEST_F(ProjectFileTest, LongTextsAreCutToTheirFields) {
    const QByteArray long_name(250, 'N');
    const QByteArray long_font(40, 'F');
    const QString file = path("long.led");
    ASSERT_TRUE(
        testsupport::writeFile(file, media("", "<Program Program_Name=\"" + long_name + "\">" +
                                                   panel("65", "<Attribute Font_Name=\"" + long_font + "\" County=\"" +
                                                                   QByteArray(20, 'C') + "\"/>") +
                                                   "</Program>")));
    ASSERT_EQ(open_project_file(*screen(), file).outcome, OpenOutcome::Opened);
    EXPECT_EQ(program(0)->Program_Name.str(), QString(199, 'N'));
    EXPECT_EQ(region(0, 0)->Font_Name.str(), QString(31, 'F'));
    EXPECT_EQ(region(0, 0)->County.str(), QString(15, 'C'));
}

// Each bad value names a place outside its folder: a parent step, a separator of either kind, a
// drive prefix or an absolute path.
TEST_F(ProjectFileTest, NamesThatWouldLeaveTheirFolderAreRefused) {
    for (const char* bad : {"../zx/evil", "a/b", "a\\b", "C:evil", "..", "/abs"}) {
        SCOPED_TRACE(bad);
        // A fresh model for each value, so the refusals counted belong to this value alone.
        fresh_model();
        // A known Screen_Type set beforehand shows that a refused value leaves the old one in
        // place.
        card().Screen_Type = "P10";
        const QString file = path("names.led");
        QByteArray attr = QByteArray(bad).replace("\\", "\\");
        ASSERT_TRUE(testsupport::writeFile(
            file, media("Screen_Type=\"" + attr + "\"",
                        "<Program Program_Name=\"p\">" +
                            panel("65", "<Attribute Province=\"ok\" City=\"" + attr + "\" County=\"" + attr + "\"/>") +
                            "</Program>")));
        ASSERT_EQ(open_project_file(*screen(), file).outcome, OpenOutcome::Opened);
        EXPECT_EQ(card().Screen_Type, "P10");
        EXPECT_EQ(region(0, 0)->Province.str(), "ok");
        // With City and County refused, the region keeps its default place name, while the plain
        // Province is taken.
        EXPECT_EQ(region(0, 0)->City.str(), QStringLiteral(u"北京"));
        EXPECT_EQ(region(0, 0)->County.str(), QStringLiteral(u"北京"));
        int refusals = 0;
        // Three red lines per value: Screen_Type, City and County are each refused and logged with
        // the value.
        for (const auto& l : log.lines) refusals += l.colour == LOG_RED && l.text.contains(QString::fromUtf8(bad));
        EXPECT_EQ(refusals, 3);
    }
    // Non-ASCII letters and the empty name both count as plain.
    EXPECT_TRUE(is_plain_file_name(QStringLiteral(u"通用P10单红")));
    EXPECT_TRUE(is_plain_file_name(QString()));
}

// The first panel holds only a comment and no Attribute element, so reading stops with ReadFailed
// and the second panel is never read.
TEST_F(ProjectFileTest, PanelWithoutItsAttributeChildEndsTheRead) {
    const QString file = path("nochild.led");
    ASSERT_TRUE(
        testsupport::writeFile(file, media("", "<Program Program_Name=\"p\">" + panel("67", "<!-- no element -->") +
                                                   panel("87", "<Attribute/>") + "</Program>")));
    const OpenResult r = open_project_file(*screen(), file);
    EXPECT_EQ(r.outcome, OpenOutcome::ReadFailed);
    EXPECT_EQ(program(0)->region_count, 1);  // the region made before the error stays
    // The project path is not taken after a failed read.
    EXPECT_TRUE(card().Prj_File.isEmpty());
}

// A max_files of 2 caps each region: the image panel's four File elements give two files and two
// logged refusals, while the subtitle region still takes two.
TEST_F(ProjectFileTest, FileElementsOfImageAndSubtitleRegions) {
    screen()->max_files = 2;
    const QString folder = dir.path() + "/p/";
    const QString file = folder + "x.led";
    ASSERT_TRUE(testsupport::writeFile(
        file,
        media("",
              "<Program Program_Name=\"p\">" +
                  panel("66", "<File Name=\"..\\doc\\..\\a.bmp\" Stay=\"9\"/>"
                              "<File Name=\"/abs/b.png\"/><File Name=\"c.png\"/><File Name=\"d.png\"/>") +
                  panel("83",
                        "<File Name=\"s.rtf\" Algin=\"2\" Rotate=\"1\" In_Action=\"30\" In_Speed=\"4\" "
                        "Stay=\"3\"/><File Name=\"t.rtf\" In_Action=\"1\" In_Speed=\"1\" Stay=\"1\" Rotate=\"0\"/>") +
                  "</Program>")));
    int previews = 0;
    // The preview double counts its calls and sets a page count of 7, showing that the reader
    // keeps what the preview stores on the current file.
    services().draw_window_preview = [&](window_struct* w) {
        ++previews;
        w->current_file->page_count = 7;
    };
    const OpenResult r = open_project_file(*screen(), file);
    // The second subtitle file lacks Algin: the read ends there.
    EXPECT_EQ(r.outcome, OpenOutcome::ReadFailed);
    EXPECT_TRUE(r.error.contains("Algin")) << r.error.toStdString();

    window_struct* pics = region(0, 0);
    ASSERT_EQ(pics->file_count, 2);
    // Under a folder written with slashes, the parent step left inside the name stays, and its
    // backslashes turn to slashes.
    EXPECT_EQ(pics->first_file->path.str(), folder + "doc/../a.bmp");  // only the leading "..\" replaced
    EXPECT_EQ(pics->first_file->Stay, 9);
    EXPECT_EQ(pics->first_file->page_count, 7);
    // An absolute name is kept as written.
    EXPECT_EQ(pics->first_file->next->path.str(), "/abs/b.png");
    // The third and fourth image files are refused, one log line each.
    EXPECT_EQ(log.count(QStringLiteral(u"文件数已满!")), 2);

    window_struct* subs = region(0, 1);
    ASSERT_EQ(subs->file_count, 2);  // the file added just before the error stays
    file_struct* s = subs->first_file;
    // The subtitle fields come from their attributes; Enter_Stay and V_Align are absent and stay
    // 0.
    EXPECT_EQ(s->Algin, 2);
    EXPECT_EQ(s->Rotate, 1);
    EXPECT_EQ(s->In_Action, 30);
    EXPECT_EQ(s->In_Speed, 4);
    EXPECT_EQ(s->Stay, 3);
    EXPECT_EQ(s->Enter_Stay, 0);
    EXPECT_EQ(s->V_Align, 0);
    // Three previews: two image files and the first subtitle file; the second subtitle file was
    // added, but the read ended before its preview.
    EXPECT_EQ(previews, 3);
}

// Because one program is made first, the one read is program 1; read_project_xml runs on a parsed
// document without open_project_file, so the Prj_File set by hand is the folder that names resolve
// against.
TEST_F(ProjectFileTest, RelativeNamesKeepBackslashesUnderABackslashFolder) {
    // A project path in the Windows form resolves in the same form.
    ASSERT_TRUE(add_program(screen()));
    card().Prj_File = "D:\\p\\x.led";
    pugi::xml_document doc;
    const QByteArray xml = "<Media><Screen><Program Program_Name=\"p\">" +
                           panel("66", "<File Name=\"..\\doc\\a.bmp\"/>") + "</Program></Screen></Media>";
    ASSERT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size())));
    read_project_xml(*screen(), doc.document_element());
    EXPECT_EQ(region(1, 0)->first_file->path.str(), "D:\\p\\doc\\a.bmp");
}

TEST_F(ProjectFileTest, PackageExportNamesContentFilesOnceAndWritesRelativeNames) {
    // src1 and src2 share the name a.bmp in different folders, and src3 is itself named 0_a.bmp,
    // so the export's renaming meets a real name.
    const QString src1 = path("one/a.bmp"), src2 = path("two/a.bmp"), src3 = path("0_a.bmp"), sub = path("s.rtf");
    for (const QString& f : {src1, src2, src3, sub}) ASSERT_TRUE(testsupport::writeFile(f, f.toUtf8()));
    ASSERT_TRUE(add_program(screen()));
    ASSERT_TRUE(add_window(screen(), REGION_IMAGE_TEXT));
    ASSERT_TRUE(add_file(screen(), src1));
    ASSERT_TRUE(add_file(screen(), src2));
    ASSERT_TRUE(add_file(screen(), src3));
    // src1 added a second time gives two file entries with one source.
    ASSERT_TRUE(add_file(screen(), src1));
    // The current file is the last one added, the second src1, whose Stay later shows up on
    // doc\1_a.bmp.
    program(0)->current_region->current_file->Stay = 42;
    ASSERT_TRUE(add_window(screen(), REGION_SUBTITLE));
    ASSERT_TRUE(add_file(screen(), sub));
    ASSERT_TRUE(add_window(screen(), REGION_IMAGE_TEXT));
    ASSERT_TRUE(add_file(screen(), sub));  // another folder: its name is free there

    const QString pkg = path("prj_tmp") + "/";
    ASSERT_TRUE(QDir().mkpath(pkg));
    const QStringList before = QDir(pkg).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Given a content_export, project_file_bytes gathers each file with a package name and writes
    // relative names, without copying anything.
    content_export exporting;
    const QByteArray xml = project_file_bytes(*screen(), &exporting);
    QStringList gathered;
    for (const content_export::entry& e : std::as_const(exporting.files)) gathered << e.name + " " + e.source;
    // As the list shows, a name is tried as given and then with a prefix of 0_, 1_ and so on: src1
    // gets a.bmp, src2 gets 0_a.bmp, src3 finds 0_a.bmp taken and gets 0_0_a.bmp, and the second
    // src1 finds a.bmp and 0_a.bmp taken and gets 1_a.bmp; subtitle files go under txt and
    // image-text files under doc.
    EXPECT_EQ(gathered, (QStringList{"doc/a.bmp " + src1, "doc/0_a.bmp " + src2, "doc/0_0_a.bmp " + src3,
                                     "doc/1_a.bmp " + src1, "txt/s.rtf " + sub, "doc/s.rtf " + sub}));
    EXPECT_EQ(QDir(pkg).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);  // nothing copied
    for (const char* name : {"..\\doc\\a.bmp", "..\\doc\\0_a.bmp", "..\\doc\\0_0_a.bmp", "..\\txt\\s.rtf"})
        EXPECT_TRUE(xml.contains("<File Name=\"" + QByteArray(name) + "\"")) << name;
    // Each entry's attributes follow its name, and the Stay of 42 goes with the second src1's
    // entry.
    EXPECT_TRUE(xml.contains("<File Name=\"..\\doc\\1_a.bmp\" In_Action=\"0\" In_Speed=\"1\" Stay=\"42\""));
    EXPECT_EQ(region(0, 0)->first_file->path.str(), src1);  // the model keeps its paths
    // Without a content_export, the six File names are the absolute paths in the temporary folder.
    EXPECT_EQ(project_file_bytes(*screen()).count("<File Name=\"" + path("").toUtf8()), 6);  // a plain save names the files

    // Opened from the package folder, the names lead to the copies there.
    ASSERT_TRUE(testsupport::writeFile(pkg + "media.led", xml));
    // Reopened from the package folder, the leading "..\" resolves to the folder holding media.led
    // itself, so doc/a.bmp lies inside pkg.
    fresh_model();
    ASSERT_EQ(open_project_file(*screen(), pkg + "media.led").outcome, OpenOutcome::Opened);
    EXPECT_EQ(region(0, 0)->first_file->path.str(), pkg + "doc/a.bmp");
    EXPECT_EQ(region(0, 0)->first_file->next->path.str(), pkg + "doc/0_a.bmp");
    EXPECT_EQ(region(0, 1)->first_file->path.str(), pkg + "txt/s.rtf");
}
