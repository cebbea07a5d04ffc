#pragma once
// A program folder of its own for each test, with the start-up files the
// test asks for, and the workspace's windows made and destroyed as at start.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "model/services.h"

struct recording_notifier : Notifier {
    QStringList messages;
    QStringList captions;
    // Each question takes the next of `answers`; none left: `answer`.
    QList<bool> answers;
    bool answer = true;
    void message_box(const QString& text, const QString& caption) override {
        messages << text;
        captions << caption;
    }
    bool confirm(const QString& text, const QString& caption) override {
        messages << text;
        captions << caption;
        return answers.isEmpty() ? answer : answers.takeFirst();
    }
    // Each input box takes the next typed text; none left: cancelled.
    QStringList typed;
    QStringList asked;  // "caption|prompt" of each input box
    bool input_box(const QString& caption, const QString& prompt, QString* value) override {
        asked << caption + '|' + prompt;
        if (typed.isEmpty()) return false;
        *value = typed.takeFirst();
        return true;
    }
};

class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString folder() const;  // with a trailing '/'
    void install_led_ctl();
    void install_weather(const QString& from = QString());
    void install_english();
    void write_config(const QByteArray& bytes);
    // Registers and creates the workspace windows and shows the main window.
    void start();
    // Closes the main window (the shutdown save) and destroys every window.
    void stop();
    static void pump(int ms = 50);

    QTemporaryDir dir_;
    recording_notifier notifier_;
};

class standin_attribute_window;

// Drags the splitter right of the tree's dock by dx pixels with the left
// button, as an operator does: pressed, moved, and once the window has moved
// it (at its next turn), let go. False when the tree's width did not change.
bool drag_tree_edge(int dx);

// The workspace started with its start-up files, the attribute panel's
// stand-in at hand; stopped again after the test.
class RunningWorkspaceTest : public WorkspaceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    standin_attribute_window* attr_ = nullptr;
};

// As RunningWorkspaceTest, with the preview player's stand-in beside the
// program; it writes what it was started with and did to "player.log" in
// the program folder.
class PlayerWorkspaceTest : public RunningWorkspaceTest {
protected:
    void SetUp() override;
    void TearDown() override;
};
