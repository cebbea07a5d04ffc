#pragma once
// Recording doubles for the workspace services and a fixture that gives every
// test a fresh root, a private program folder and a fixed clock.
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QVector>
#include <gtest/gtest.h>

#include "model/Struct.h"
#include "model/services.h"
#include "model_doubles.h"

// Records what the model asks of a canvas panel, into a shared journal.
class RecordingPanel : public RegionPanel {
public:
    RecordingPanel(QStringList* journal, QString name) : journal_(journal), name_(std::move(name)) {}
    void setDesignMode(bool on) override { *journal_ << name_ + (on ? ":design-on" : ":design-off"); }
    void hide() override { *journal_ << name_ + ":hide"; }

private:
    QStringList* journal_;
    QString name_;
};

class ModelTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingLog log;
    RecordingNotifier notifier;
    FakeLanguage language;

    void SetUp() override;
    void TearDown() override;

    void useLanguage() { services().language_ini = &language; }
    void writeLedCtl(const QByteArray& utf8);
    screen_struct* screen();  // makes the root on first use
    program_struct* program() { return screen()->play_list->current_program; }
    window_struct* region() { return program()->current_region; }
};

// Checks the circular list discipline of a holder: walking next (and prev)
// count times returns to the first item and the current item is at the index.
template <typename T>::testing::AssertionResult ListConsistent(T* first, T* current, int index, int count) {
    if (count == 0) {
        if (first || current) return ::testing::AssertionFailure() << "empty list keeps items";
        return ::testing::AssertionSuccess();
    }
    if (!first || !current) return ::testing::AssertionFailure() << "missing first or current";
    T* p = first;
    int currentAt = -1;
    for (int i = 0; i < count; ++i) {
        if (p == current) currentAt = i;
        if (p->next->prev != p) return ::testing::AssertionFailure() << "next/prev mismatch at " << i;
        p = p->next;
    }
    if (p != first) return ::testing::AssertionFailure() << "next walk does not return to first";
    p = first;
    for (int i = 0; i < count; ++i) p = p->prev;
    if (p != first) return ::testing::AssertionFailure() << "prev walk does not return to first";
    if (currentAt != index) return ::testing::AssertionFailure() << "current at " << currentAt << ", index " << index;
    return ::testing::AssertionSuccess();
}
