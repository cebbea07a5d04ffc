#pragma once
// TForm6, the progress window: two gauges shown (without modality) while play files
// are written. A gauge shows its position as a percentage of its maximum.
#include <QDialog>
#include <QPointer>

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

private:
    Ui::TForm6* ui;
};

extern TForm6* Form6;

// The progress window as the play-file writers' sink for the length of one
// command: shown (over `over`) when the first program is reported, so a run
// refused before writing shows nothing; hidden again, and the silent sink
// back, when this object goes.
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

    bool was_shown() const { return shown_; }

private:
    QPointer<TForm6> window_;
    QPointer<QWidget> over_;
    bool shown_ = false;
};
