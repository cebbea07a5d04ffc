// The model layer stays free of widgets: no source under src/model includes a
// header of the Qt Widgets module.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(Layering, ModelIncludesNoWidgetHeader) {
    const QString widgets = QLibraryInfo::path(QLibraryInfo::HeadersPath) + "/QtWidgets/";
    ASSERT_TRUE(QFileInfo::exists(widgets + "QWidget")) << widgets.toStdString();
    const QRegularExpression include(R"(^\s*#\s*include\s*[<"](?:QtWidgets/)?([A-Za-z_][A-Za-z0-9_.]*)[>"])",
                                     QRegularExpression::MultilineOption);
    QStringList offenders;
    QDirIterator it(QStringLiteral(LED_SOURCE_DIR "/src/model"), {"*.h", "*.cpp"}, QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ++files;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = include.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1);
            if (name == "QtWidgets" || (name.startsWith('Q') && QFileInfo::exists(widgets + name)))
                offenders << path + ": " + name;
        }
    }
    EXPECT_GT(files, 0);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join('\n').toStdString();
}
