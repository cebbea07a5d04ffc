// The headless folders stay free of widgets: no source under src/platform,
// src/model, src/render, the link's core (the files of src/link itself, not
// its dialogs) or the glyph pages' builders (src/attributes/glyph) includes a header of the Qt Widgets module or a
// generated form.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <ostream>

namespace {

struct headless_folder {
    const char* path;  // below the source folder
    bool subfolders;
};

void PrintTo(const headless_folder& folder, std::ostream* os) { *os << folder.path; }

// Widget headers included by the sources of a folder, as "file: header".
QStringList widget_includes(const headless_folder& folder, int* files) {
    const QString widgets = QLibraryInfo::path(QLibraryInfo::HeadersPath) + "/QtWidgets/";
    const QRegularExpression include(R"(^\s*#\s*include\s*[<"](?:QtWidgets/)?([A-Za-z_][A-Za-z0-9_.]*)[>"])",
                                     QRegularExpression::MultilineOption);
    QStringList offenders;
    QDirIterator it(QStringLiteral(LED_SOURCE_DIR "/") + folder.path, {"*.h", "*.cpp"}, QDir::Files,
                    folder.subfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            offenders << path + ": cannot be read";
            continue;
        }
        ++*files;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = include.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1);
            if (name == "QtWidgets" || name.startsWith("ui_") ||
                (name.startsWith('Q') && QFileInfo::exists(widgets + name)))
                offenders << path + ": " + name;
        }
    }
    return offenders;
}

class Layering : public ::testing::TestWithParam<headless_folder> {};

}  // namespace

TEST_P(Layering, NoWidgetHeader) {
    const QString widgets = QLibraryInfo::path(QLibraryInfo::HeadersPath) + "/QtWidgets/QWidget";
    ASSERT_TRUE(QFileInfo::exists(widgets)) << widgets.toStdString();
    int files = 0;
    const QStringList offenders = widget_includes(GetParam(), &files);
    EXPECT_GT(files, 0) << GetParam().path;
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(HeadlessFolders, Layering,
                         ::testing::Values(headless_folder{"src/platform", true}, headless_folder{"src/model", true},
                                           headless_folder{"src/render", true}, headless_folder{"src/link", false},
                                           headless_folder{"src/attributes/glyph", true}),
                         [](const auto& info) {
                             QString name = QString::fromLatin1(info.param.path).mid(4);
                             if (name == "link") return std::string("link_core");
                             return name.replace('/', '_').toStdString();
                         });
