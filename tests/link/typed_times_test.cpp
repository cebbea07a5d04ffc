// The time boxes of the timer-switch and brightness dialogs, typed into as
// the operator does: a click into the hours or the minutes selects them, and
// the digits typed next replace them (left alone, the caret would sit inside
// "07" and refuse every digit).
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <cstring>
#include <functional>
#include <memory>

#include "link/dialogs/TimerForSwitch.h"
#include "link/dialogs/bright.h"
#include "link_fixture.h"

using namespace linktest;

namespace {

class TypedTimes : public DialogTest {
protected:
    void reset_times() {
        card.timer_switch_on = 1;
        card.timer_slots[0] = {85, 7 * 60 + 30, 18 * 60 + 5, 0, {}};
        card.Screen_B_Mode = 4;  // timed: entry 1 on at 07:30, level 12
        const std::uint8_t entries[16] = {1, 7, 30, 12};
        std::memcpy(card.brightness, entries, sizeof entries);
    }
    template <class Form> std::unique_ptr<QWidget> open() {
        auto form = std::make_unique<Form>();
        form->set_card(&card);
        form->set_link(link.get());
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get(), 5000));
        return form;
    }
};

// Clicks the box's text part on the caret position `caret` (between two
// characters of what it shows, as the operator's click falls).
void click_at_caret(QDateTimeEdit* box, int caret) {
    auto* edit = box->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    for (int x = 0; x < edit->width(); ++x) {
        const QPoint at(x, edit->height() / 2);
        if (edit->cursorPositionAt(at) == caret) {
            QTest::mouseClick(edit, Qt::LeftButton, {}, at);
            return;
        }
    }
    FAIL() << "no point of " << box->objectName().toStdString() << " puts the caret at " << caret;
}

}  // namespace

TEST_F(TypedTimes, AClickSelectsTheSectionAndTypedDigitsReplaceIt) {
    const struct {
        bool brightness;  // else the timer switch
        const char* box;
        int caret;  // inside "07" (1) or "30" (4)
        int clicks;
        const char* typed;
        QTime shown;
        std::function<int(const control_card_struct&)> stored;  // minute of the day
    } cases[] = {
        {false, "dtp_1_on", 1, 1, "15", QTime(15, 30), [](auto& c) { return c.timer_slots[0].on_minute; }},
        {false, "dtp_1_on", 4, 1, "45", QTime(7, 45), [](auto& c) { return c.timer_slots[0].on_minute; }},
        {false, "dtp_1_off", 1, 2, "21", QTime(21, 5), [](auto& c) { return c.timer_slots[0].off_minute; }},
        {true, "dtp_timing_1", 1, 1, "09", QTime(9, 30),
         [](auto& c) { return c.brightness[1] * 60 + c.brightness[2]; }},
        {true, "dtp_timing_1", 4, 2, "50", QTime(7, 50),
         [](auto& c) { return c.brightness[1] * 60 + c.brightness[2]; }},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.box) + " typed " + c.typed;
        reset_times();
        std::unique_ptr<QWidget> form = c.brightness ? open<TForm12>() : open<TForm18>();
        auto* box = form->findChild<QTimeEdit*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr) << name;
        ASSERT_TRUE(box->isEnabled()) << name;
        // A second click lands on the section the first one selected.
        for (int k = 0; k < c.clicks; ++k) click_at_caret(box, c.caret);
        ASSERT_EQ(QApplication::focusWidget(), box) << name;
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typed));
        EXPECT_EQ(box->time(), c.shown) << name;
        EXPECT_EQ(c.stored(card), c.shown.hour() * 60 + c.shown.minute()) << name;
        // Enter finishes the time; no button takes it to send or close.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(form->isVisible()) << name;
        EXPECT_FALSE(link->held) << name;
        EXPECT_TRUE(notifier.boxes.isEmpty()) << name;
    }
}

// Every date and time box of the program does the same: here the day of a
// date box.
TEST(TypedDates, AClickIntoTheDaySelectsIt) {
    QDateEdit box(QDate(2014, 5, 6));
    box.setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box, 5000));
    click_at_caret(&box, 9);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("21"));
    EXPECT_EQ(box.date(), QDate(2014, 5, 21));
}
