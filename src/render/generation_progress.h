#pragma once
// What the play-file writers report while they work, and how the operator
// stops them. The workspace's progress window implements it; without one,
// reports go nowhere and nothing stops a run.
#include <QString>

class GenerationProgress {
public:
    virtual ~GenerationProgress() = default;
    // The program being written (total gauge and its label): position 1..maximum.
    virtual void set_program(int position, int maximum, const QString& name) {}
    // The item being written (the second label).
    virtual void set_item_label(const QString& text) {}
    // Progress inside one item (the second gauge).
    virtual void set_item_gauge(int maximum, int position) {}
    // Lets pending window messages run so the gauges repaint.
    virtual void pump() {}
    // The same while a writer waits for something outside it (a picture
    // being read), every few hundred milliseconds: the window stays live and
    // 停止 is seen, without it counting as a boundary of the run.
    virtual void keep_live() {}
    // Whether the run is to end. The writers ask after each pump, that is
    // between programs, regions and pages, and end there: the item and
    // program they were writing are left out whole (no file of them stays),
    // nothing more is said and the run reports failure.
    virtual bool stop_requested() const { return false; }
};

// The sink reports go to; never null (a silent one until set).
GenerationProgress& generation_progress();
// nullptr restores the silent sink. Not owned.
void set_generation_progress(GenerationProgress* progress);

// Pumps the sink; true when the run goes on, false when it is to end there.
bool generation_goes_on();
// Keeps the sink live while waiting; true when the run goes on.
bool generation_waits_on();
