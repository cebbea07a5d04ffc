// The number boxes of the brightness and network dialogs, typed into as the
// operator does: the number counts once it is complete (Enter, Tab, closing
// the dialog), brought into the box's range, and the box shows the number
// the record holds.
#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "link/brightness.h"
#include "link/dialogs/bright.h"
#include "link/dialogs/net_setting.h"
#include "link_fixture.h"

using namespace linktest;

namespace {

class TypedNumbers : public DialogTest {
protected:
    // Clicks into the box, selects what it holds and types.
    static QSpinBox* type_into(QWidget* form, const char* box, const char* typed) {
        auto* spin = form->findChild<QSpinBox*>(QString::fromLatin1(box));
        EXPECT_NE(spin, nullptr) << box;
        if (!spin) return nullptr;
        QTest::mouseClick(spin->findChild<QLineEdit*>(), Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), spin) << box;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(typed));
        EXPECT_EQ(spin->text(), QString::fromLatin1(typed)) << box;
        return spin;
    }
};

TEST_F(TypedNumbers, TheSamplingPeriodCountsWhenComplete) {
    card.Screen_B_Mode = 0xFF;  // the automatic page
    set_brightness_period(card, 300);
    const struct {
        const char* typed;
        Qt::Key end;
        int period;
    } cases[] = {{"70000", Qt::Key_Return, 65535}, {"0", Qt::Key_Tab, 1}, {"0600", Qt::Key_Return, 600}};
    TForm12 form;
    form.set_card(&card);
    form.set_link(link.get());
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 5000));
    int before = 300;
    for (const auto& c : cases) {
        QSpinBox* box = type_into(&form, "ud_auto", c.typed);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(brightness_period(card), before) << c.typed;
        QTest::keyClick(QApplication::focusWidget(), c.end);
        EXPECT_EQ(brightness_period(card), c.period) << c.typed;
        EXPECT_EQ(box->text(), QString::number(c.period)) << c.typed;
        before = c.period;
    }
    // Enter ends the typing only: the dialog's buttons did not take it.
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(status.texts.isEmpty());
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

// The network dialog writes its record when it closes: a number still being
// typed then counts, brought into its box's range. Enter ends the typing and
// sends nothing.
TEST_F(TypedNumbers, ANumberStillBeingTypedCountsWhenTheDialogCloses) {
    const struct {
        const char* box;
        const char* typed;
        bool enter;
        int stored;
        i32 control_card_struct::*field;
    } cases[] = {
        {"ud_port", "70000", false, 65535, &control_card_struct::Screen_Stitic_Port},
        {"ud_server_port", "99999", false, 65535, &control_card_struct::Screen_Server_Port},
        {"ud_port", "8080", true, 8080, &control_card_struct::Screen_Stitic_Port},
        {"ud_server_beattim", "5", true, 10, &control_card_struct::Screen_Server_Beattim},
    };
    for (const auto& c : cases) {
        TForm16 form;
        form.set_link(link.get());
        card.Screen_Stitic_Port = 50612;
        card.Screen_Server_Port = 50615;
        card.Screen_Server_Used = 1;
        card.Screen_Server_Beattim = 60;
        QSpinBox* box = nullptr;
        bool open_after_enter = true;
        QTimer::singleShot(0, &form, [&] {
            form.activateWindow();
            if (QTest::qWaitForWindowActive(&form, 5000)) box = type_into(&form, c.box, c.typed);
            if (box && c.enter) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                open_after_enter = form.isVisible();
            }
            form.close();
        });
        form.exec_for(card);
        ASSERT_NE(box, nullptr) << c.box;
        EXPECT_TRUE(open_after_enter) << c.box;
        EXPECT_EQ(card.*c.field, c.stored) << c.box << " " << c.typed;
        EXPECT_EQ(box->text(), QString::number(c.stored)) << c.box;
    }
    EXPECT_TRUE(status.texts.isEmpty());
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

}  // namespace
