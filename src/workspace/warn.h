#pragma once
// TForm6, the progress window: two gauges shown (without modality) while play files
// are written. A gauge shows its position as a percentage of its maximum.
//
// A run can be stopped from it: its 停止 button, its close box and Escape ask
// the run to end at its next boundary (a program, a region, a page), which
// leaves out the program it was writing. Meanwhile only the progress window
// (and a message box the run opens) takes input: the rest of the program's
// windows drop it, and a window closed meanwhile (a stop signal closes the
// main window) closes once the run has ended.
#include <QDialog>
#include <QPointer>
#include <functional>

#include "render/generation_progress.h"

namespace Ui {
class TForm6;
}

class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
    ~TForm6() override;

    // Gauge set-up as the writers use it; a maximum of 0 shows 0 %.
    void set_total(int maximum, int position, const QString& caption);
    void set_single(int maximum, int position, const QString& caption);
    void set_single_label(const QString& caption);
    // Shown centred on the main window, hidden at the end of a command.
    void show_progress(QWidget* over);

    // While a run can be stopped, 停止, the close box and Escape send
    // stop_asked instead of closing the window.
    void set_stoppable(bool stoppable);
    void reject() override;

signals:
    void stop_asked();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void ask_to_stop();

    Ui::TForm6* ui;
    bool stoppable_ = false;
};

extern TForm6* Form6;

// The progress window as the play-file writers' sink for the length of one
// command: shown (over `over`) when the first program is reported, so a run
// refused before writing shows nothing; hidden again, and the silent sink
// back, when this object goes. While it lives, user input reaches only the
// progress window and modal boxes, and closes of other windows wait for its
// end (they are made then).
class generation_progress_window : public GenerationProgress {
public:
    generation_progress_window(TForm6* window, QWidget* over);
    ~generation_progress_window() override;
    generation_progress_window(const generation_progress_window&) = delete;
    generation_progress_window& operator=(const generation_progress_window&) = delete;

    void set_program(int position, int maximum, const QString& name) override;
    void set_item_label(const QString& text) override;
    void set_item_gauge(int maximum, int position) override;
    void pump() override;
    void keep_live() override { pump(); }
    bool stop_requested() const override { return stop_; }

    bool was_shown() const { return shown_; }
    // Whether a window was closed during the run (it closes when this object goes).
    bool closing_after() const;

private:
    class input_gate;
    void request_stop();

    QPointer<TForm6> window_;
    QPointer<QWidget> over_;
    bool shown_ = false;
    bool stop_ = false;
    input_gate* gate_;
};

// Runs one play-file run with the progress window up; false when it failed
// (said by the run) or was stopped. A stopped run is told in one message,
// except when a window closes after it (the program is ending).
bool run_with_progress(TForm6* window, QWidget* over, const std::function<bool()>& run);
