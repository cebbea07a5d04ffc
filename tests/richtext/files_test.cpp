#include "platform/richtext/document.h"
#include "platform/richtext/files.h"

#include "test_support.h"

#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace richtext;

TEST(DocumentFiles, ChooseTheFormatByTheExactExtension) {
    const struct {
        const char* name;
        DocumentKind kind;
    } cases[] = {{"a.rvt", DocumentKind::Rvt},       {"a.rtf", DocumentKind::Rtf},
                 {"dir.x/a.txt", DocumentKind::Txt}, {"a.RTF", DocumentKind::None},
                 {"notes.TXT", DocumentKind::None},  {"a", DocumentKind::None},
                 {"dir.rtf/a", DocumentKind::None}};
    for (auto c : cases) EXPECT_EQ(documentKind(QString::fromUtf8(c.name)), c.kind) << c.name;

    QTemporaryDir dir;
    QTextDocument doc;
    setupDocument(&doc);
    QTextCursor(&doc).insertText(QStringLiteral("汉字 text"));
    QString error;
    for (const char* name : {"d.rvt", "d.rtf"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(saveDocumentFile(&doc, path, &error)) << error.toStdString();
        QTextDocument back;
        ASSERT_TRUE(loadDocumentFile(&back, path, &error)) << error.toStdString();
        EXPECT_EQ(back.toPlainText(), QStringLiteral("汉字 text")) << name;
    }
    EXPECT_FALSE(saveDocumentFile(&doc, dir.filePath(QStringLiteral("d.txt")), &error));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath(QStringLiteral("t.txt")), testsupport::hex("BB B6 0D 0A 41")));
    QTextDocument txt;
    ASSERT_TRUE(loadDocumentFile(&txt, dir.filePath(QStringLiteral("t.txt")), &error));
    EXPECT_EQ(plainText(characterWalk(&txt)), QStringLiteral("欢\rA"));
    // A file that is missing or of another kind leaves the document alone.
    EXPECT_FALSE(loadDocumentFile(&txt, dir.filePath(QStringLiteral("missing.rtf")), &error));
    EXPECT_FALSE(loadDocumentFile(&txt, dir.filePath(QStringLiteral("t.TXT")), &error));
    EXPECT_EQ(txt.toPlainText(), QStringLiteral("欢\nA"));
}
