#pragma once
// A panel on a fresh model: one screen (512 x 64, two colours) with one
// program holding one region, recording doubles for the tree and the canvas,
// and redraws counted. Helpers act as the operator (click, choose) or as the
// screen tree (select a node: guard, page, fill).
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "attributes/attribute.h"
#include "model/Struct.h"
#include "model/services.h"
#include "model_doubles.h"

// Waits, bounded, for what follows the typing into the documents of `window`
// (the text editor, the panel) once it pauses: saved, drawn, pages counted.
// False when it was still pending at the deadline.
bool typing_settled(const QObject* window);

class RecordingCanvas : public attribute_canvas {
public:
    QList<int> placements;  // border widths the content area was placed inside
    int border_steps = 0;
    int moves = 0;
    void place_panel_area(const program_struct* p) override { placements << (p->Frame ? p->Frame_Width : 0); }
    void enable_border_timer() override { ++border_steps; }
    void move_region_panel(window_struct*) override { ++moves; }
};

class PanelTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingLog log;
    RecordingNotifier notifier;
    FakeWorkspace tree;
    RecordingCanvas canvas;
    std::unique_ptr<TForm3> panel;
    int redraws = 0;

    void SetUp() override;
    void TearDown() override;

    screen_struct* screen() { return current_screen(); }
    control_card_struct& card() { return screen()->play_list->card; }
    program_struct* program() { return screen()->play_list->current_program; }
    window_struct* region() { return program()->current_region; }

    // A control of the panel or of any of its pages (all made first).
    template <typename T> T* find(const char* name) {
        for (int k = 0; k < kPageCount; ++k) panel->page(k);
        T* w = panel->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The operator chooses an item of a combo.
    void choose(const char* combo, int index);
    void click(const char* button);

    // What the screen tree does when a node is selected (pending subtitle
    // edits are saved first).
    void select_program_node(int index);
    void select_region_node(int program_index, int region_index);
};

// The workspace's windows registered and created as at start (the panel
// among them), on a fresh model with its own program folder.
class RegisteredPanel : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingNotifier notifier;

    void SetUp() override;
    void TearDown() override;
    // The program folder (with a trailing '/'): the temporary folder itself
    // unless a test names one below it.
    virtual QString program_folder() const { return dir.path() + "/"; }
    // Puts what the windows read at creation into the program folder.
    virtual void fill_program_folder() {}
};

// Types the screen parameters' access code when asked.
class CodeTypingNotifier : public RecordingNotifier {
public:
    bool input_box(const QString&, const QString&, QString* value) override {
        *value = QStringLiteral("472");
        return true;
    }
};

// The program folder as installed (the shipped data files and the weather
// library), the windows made and the main window shown.
class InstalledProgram : public RegisteredPanel {
protected:
    CodeTypingNotifier code_notifier;

    void fill_program_folder() override;
    void SetUp() override;
    void TearDown() override;
};
