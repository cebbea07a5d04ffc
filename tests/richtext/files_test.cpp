#include "platform/file_failure.h"
#include "platform/richtext/document.h"
#include "platform/richtext/files.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/rvt.h"
#include "platform/richtext/table_ops.h"
#include "platform/richtext/text_limits.h"

#include "test_support.h"

#include <QTemporaryDir>
#include <QTextTable>
#include <functional>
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
    // A ".txt" the subtitle page saved RTF into reads as RTF.
    ASSERT_TRUE(testsupport::writeFile(dir.filePath(QStringLiteral("s.txt")), "{\\rtf1\\ansi RTF}"));
    QTextDocument rtf;
    ASSERT_TRUE(loadDocumentFile(&rtf, dir.filePath(QStringLiteral("s.txt")), &error)) << error.toStdString();
    EXPECT_EQ(rtf.toPlainText(), QStringLiteral("RTF"));
    // A file that is missing or of another kind leaves the document alone.
    EXPECT_FALSE(loadDocumentFile(&txt, dir.filePath(QStringLiteral("missing.rtf")), &error));
    EXPECT_FALSE(loadDocumentFile(&txt, dir.filePath(QStringLiteral("t.TXT")), &error));
    EXPECT_EQ(txt.toPlainText(), QStringLiteral("欢\nA"));
}

// A file that may be any document (the editor's insert, a drop) is read as
// what it is, whatever dialog filter brought it: by its extension, else by
// its first bytes; text in the encoding the caller names or by the one rule;
// what is no text is refused as such, however long.
TEST(DocumentFiles, TheFileNotTheFilterPicksTheReader) {
    QTemporaryDir dir;
    QTextDocument doc;
    setupDocument(&doc);
    QTextCursor(&doc).insertText(QStringLiteral("文档"));
    const QByteArray rvt = saveRvt(&doc), rtf = "{\\rtf1\\ansi RTF}";
    const struct {
        const char* name;
        QByteArray bytes;
        DocumentKind kind;
        const char16_t* text;  // null: refused as no text
    } cases[] = {
        {"a.rvt", rvt, DocumentKind::Rvt, u"文档"},
        {"a.rtf", rtf, DocumentKind::Rtf, u"RTF"},
        {"saved by the subtitle.txt", rtf, DocumentKind::Rtf, u"RTF"},
        {"no extension", rvt, DocumentKind::Rvt, u"文档"},
        {"upper.RTF", rtf, DocumentKind::Rtf, u"RTF"},
        {"utf8.TXT", "\xE4\xB8\xAD\xE6\x96\x87", DocumentKind::Txt, u"中文"},
        {"gbk.txt", "\xD6\xD0\xCE\xC4", DocumentKind::Txt, u"中文"},
        {"rvt mark in a.txt", rvt, DocumentKind::Txt, nullptr},
        {"photo.jpg", testsupport::hex("FF D8 FF E0 00 10 4A 46 49 46 00 01") + QByteArray(1 << 20, 'x'),
         DocumentKind::Txt, nullptr},
        {"letter.docx", testsupport::hex("50 4B 03 04 14 00 06 00"), DocumentKind::Txt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(testsupport::writeFile(path, c.bytes));
        EXPECT_EQ(documentKindOf(path, c.bytes.left(64)), c.kind);
        QTextDocument into;
        setupDocument(&into);
        QTextCursor at(&into);
        QString error;
        // A megabyte of no text is told as no text, not as too much of it.
        EXPECT_EQ(insertDocumentFile(at, path, TextEncoding::Detect, &error, 100), c.text != nullptr)
            << error.toStdString();
        EXPECT_EQ(into.toPlainText(), c.text ? QString::fromUtf16(c.text) : QString());
        if (!c.text) {
            EXPECT_EQ(error, plat::system_reason(plat::kNotTextDocument));
        }
    }
}

// A file holds exactly as many characters as the document read from it
// counts (a paragraph's end one, the last one none): at that limit it reads,
// and one below it is refused with the limit, in every format, one paragraph
// or several, loaded or inserted at a cursor.
TEST(DocumentFiles, AFileOfExactlyTheLimitIsReadAndOneMoreIsRefused) {
    QTemporaryDir dir;
    const QString one = QString(30, QChar(u'字')), three = QStringLiteral("abc\n") + QString(20, QChar(u'字')) + "\nxyz";
    for (const QString& text : {one, three})
        for (const char* name : {"d.rvt", "d.rtf", "d.txt"}) {
            SCOPED_TRACE(std::string(name) + (text == one ? ", one paragraph" : ", three paragraphs"));
            const QString path = dir.filePath(QString::fromUtf8(name));
            QTextDocument doc;
            setupDocument(&doc);
            QTextCursor(&doc).insertText(text);
            const qsizetype n = documentCharacters(&doc);
            ASSERT_EQ(n, text.size());
            if (documentKind(path) == DocumentKind::Txt)
                ASSERT_TRUE(testsupport::writeFile(path, text.toUtf8().prepend("\xEF\xBB\xBF")));
            else
                ASSERT_TRUE(saveDocumentFile(&doc, path));

            QTextDocument back;
            QString error;
            EXPECT_TRUE(loadDocumentFile(&back, path, &error, n)) << error.toStdString();
            EXPECT_EQ(documentCharacters(&back), n);
            EXPECT_FALSE(loadDocumentFile(&back, path, &error, n - 1));
            EXPECT_EQ(error, tooMuchText(n - 1));
            if (documentKind(path) == DocumentKind::Txt) continue;

            const QByteArray bytes = testsupport::readFile(path);
            QTextDocument into;
            setupDocument(&into);
            QTextCursor at(&into);
            const bool rvt = documentKind(path) == DocumentKind::Rvt;
            EXPECT_FALSE(rvt ? insertRvt(at, bytes, &error, n - 1) : insertRtf(at, bytes, &error, n - 1));
            EXPECT_TRUE(into.isEmpty());
            EXPECT_TRUE(rvt ? insertRvt(at, bytes, &error, n) : insertRtf(at, bytes, &error, n)) << error.toStdString();
            EXPECT_EQ(documentCharacters(&into), n);
        }
    // The bound of opening a file is told as such, not as what a region sends.
    EXPECT_EQ(tooMuchText(kMaxOpenCharacters), tooMuchTextToOpen());
    EXPECT_NE(tooMuchText(kMaxDocumentCharacters), tooMuchTextToOpen());
}

// What the editor's commands build, saved in either format, reads back at
// exactly the characters the document counts: so the program opens every
// document it wrote within the bound it opens, and counts it as the editor
// did. Reopened and saved unchanged, it writes the same bytes, time after
// time.
TEST(DocumentFiles, WhatTheEditorBuildsReadsBackAsItsOwnCountAndBytes) {
    const auto table = [](QTextCursor& c) { return insertNewTable(c, NewTableOptions{}); };
    const auto merge = [](QTextTable* t, CellRange range) {
        QTextCursor c = t->cellAt(range.row, range.column).firstCursorPosition();
        selectCells(c, t, range);
        ASSERT_TRUE(runTableCommand(c, MergeCells));
    };
    const struct {
        const char* what;
        std::function<void(QTextCursor&)> build;
    } cases[] = {
        {"lines, a line separator, a tab and a pair of surrogates",
         [](QTextCursor& c) { c.insertText(QString::fromUcs4(U"ab\ncd\u2028e\tf\U0001F600\n")); }},
        {"a table in a paragraph",
         [&](QTextCursor& c) {
             c.insertText(QStringLiteral("abcd"));
             c.setPosition(2);
             table(c);
         }},
        {"cells merged across rows and columns",
         [&](QTextCursor& c) {
             merge(table(c), {1, 0, 3, 2});
             c.movePosition(QTextCursor::End);
             merge(table(c), {0, 0, 4, 3});
         }},
        {"a split cell and a table in a cell",
         [&](QTextCursor& c) {
             QTextTable* t = table(c);
             QTextCursor cell = t->cellAt(0, 0).firstCursorPosition();
             TableCommandArgs three;
             three.splitColumns = 3;
             ASSERT_TRUE(runTableCommand(cell, SplitIntoColumns, three));
             cell = t->cellAt(1, 1).firstCursorPosition();
             table(cell);
         }},
        {"lines and pictures, in a cell too",
         [&](QTextCursor& c) {
             c.insertText(QStringLiteral("ab"));
             insertHorizontalLine(c, std::nullopt, 1);
             ASSERT_TRUE(insertPicture(c, testsupport::encodedPicture(QSize(3, 2), Qt::blue)));
             QTextCursor cell = table(c)->cellAt(1, 1).firstCursorPosition();
             insertHorizontalLine(cell, std::nullopt, 1);
             ASSERT_TRUE(insertPicture(cell, testsupport::encodedPicture(QSize(3, 2), Qt::blue)));
         }},
        {"a line alone in a cell",
         [&](QTextCursor& c) {
             QTextCursor cell = table(c)->cellAt(0, 1).firstCursorPosition();
             insertHorizontalLine(cell, 0x00FF00, 2);
         }},
        {"tables in a cell of a table in a cell, merged, with text, tabs and breaks around",
         [&](QTextCursor& c) {
             c.insertText(QString::fromUcs4(U"x\ty\u2028z"));
             QTextCursor cell = table(c)->cellAt(1, 1).firstCursorPosition();
             cell.insertText(QString::fromUcs4(U"before\t\u2028"));
             QTextTable* inner = table(cell);
             merge(inner, {0, 0, 2, 2});
             QTextCursor deeper = inner->cellAt(2, 2).firstCursorPosition();
             deeper.insertText(QStringLiteral("深"));
             table(deeper);
             cell = inner->lastCursorPosition();
             cell.movePosition(QTextCursor::NextBlock);
             cell.insertText(QStringLiteral("after"));
             cell = table(c)->cellAt(0, 0).firstCursorPosition();
             table(cell);
         }},
    };
    QTemporaryDir dir;
    for (const auto& c : cases)
        for (const char* name : {"d.rvt", "d.rtf"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + name);
            QTextDocument doc;
            setupDocument(&doc);
            QTextCursor at(&doc);
            c.build(at);
            const QString path = dir.filePath(QString::fromUtf8(name));
            ASSERT_TRUE(saveDocumentFile(&doc, path));
            const QByteArray written = testsupport::readFile(path);
            for (int round = 0; round < 3; ++round) {
                SCOPED_TRACE(round);
                QTextDocument back;
                QString error;
                EXPECT_TRUE(loadDocumentFile(&back, path, &error, documentCharacters(&doc))) << error.toStdString();
                EXPECT_EQ(documentCharacters(&back), documentCharacters(&doc));
                ASSERT_TRUE(saveDocumentFile(&back, path));
                EXPECT_EQ(testsupport::readFile(path), written);
            }
        }
}
