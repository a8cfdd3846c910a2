#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

#include "control/panels/knobs/rotary_geometry.h"
#include "control/panels/knobs/rotary_knob.h"
#include "control/panels/knobs/rotary_wnd.h"
#include "control/panels/tests/message_recorder.h"
#include "ui/controls/control_id.h"

namespace {

using panels_testing::Message;
using panels_testing::MessageRecorder;

const QPoint kCentre(50, 50);

TEST(RotaryGeometry, DialEndsMeetAtTheBottom) {
    struct Case {
        QPoint point;
        int value;
    };
    const Case cases[] = {
        {{50, 90}, 200},  // straight below: the maximum
        {{52, 90}, 200},  // slightly right: the maximum
        {{48, 90}, 0},    // slightly left: the minimum
        {{50, 10}, 100},  // top: the middle
        {{10, 50}, 33},   // left: 45 of 270 degrees
        {{90, 50}, 166},  // right: 225 of 270 degrees
    };
    for (const Case& c : cases) EXPECT_EQ(rotary_value_from_angle270(0, 200, kCentre, c.point), c.value) << c.point.x();
}

TEST(RotaryGeometry, EndlessWheelGoesClockwiseFromTheBottom) {
    struct Case {
        QPoint point;
        int value;
    };
    const Case cases[] = {
        {{50, 90}, 1}, {{10, 50}, 10}, {{50, 10}, 19}, {{90, 50}, 28}, {{50, 50}, 32},  // the centre counts as (1, 1)
    };
    for (const Case& c : cases) EXPECT_EQ(rotary_value_from_angle360(1, 37, kCentre, c.point), c.value);
    // Values map back to the same places.
    EXPECT_EQ(rotary_point_from_value(1, 37, 1, kCentre, 20, 360), QPoint(50, 70));
    EXPECT_EQ(rotary_point_from_value(1, 37, 37, kCentre, 20, 360), QPoint(50, 70));
    EXPECT_EQ(rotary_point_from_value(1, 37, 10, kCentre, 20, 360), QPoint(30, 50));
}

TEST(RotaryGeometry, DialPointsRunFromLowerLeftOverTheTop) {
    const QPoint low = rotary_point_from_value(0, 200, 0, kCentre, 20, 0);
    const QPoint top = rotary_point_from_value(0, 200, 100, kCentre, 20, 0);
    const QPoint high = rotary_point_from_value(0, 200, 200, kCentre, 20, 0);
    EXPECT_LT(low.x(), 50);
    EXPECT_GT(low.y(), 50);
    EXPECT_EQ(top, QPoint(50, 30));
    EXPECT_GT(high.x(), 50);
    EXPECT_GT(high.y(), 50);
    // A sweep puts the end positions beyond the scale.
    EXPECT_GT(rotary_point_from_value(0, 200, 0, kCentre, 20, 20).y(), low.y());
    // An empty range draws the dot at an end instead of dividing by zero.
    EXPECT_EQ(rotary_point_from_value(5, 5, 5, kCentre, 20, 0), rotary_point_from_value(0, 1, 0, kCentre, 20, 0));
}

TEST(RotaryGeometry, DragStepsAreBounded) {
    struct EndlessCase {
        int value, pointed;
        RotaryStep step;
    };
    const EndlessCase endless[] = {
        {36, 1, {1, +1}},                       // past the bottom clockwise: 36 and 1 are the same place
        {1, 36, {36, -1}},  {1, 30, {35, -1}},  // the shorter way round, backward from the minimum
        {10, 11, {11, +1}}, {10, 10, {10, 0}},  {10, 20, {11, +1}},
        {10, 30, {9, -1}},  {36, 20, {35, -1}}, {35, 5, {36, +1}},  // forward, the shorter way round
    };
    for (const EndlessCase& c : endless) {
        const RotaryStep step = rotary_endless_step(1, 36, c.value, c.pointed);
        EXPECT_EQ(step.target, c.step.target) << c.value << "->" << c.pointed;
        EXPECT_EQ(step.lastStep, c.step.lastStep) << c.value << "->" << c.pointed;
    }
    EXPECT_EQ(rotary_endless_step(1, 36, 36, 10).target, 2);  // forward from the maximum lands on minimum + 1
    EXPECT_EQ(rotary_dial_step(100, 200), 105);
    EXPECT_EQ(rotary_dial_step(100, 0), 95);
    EXPECT_EQ(rotary_dial_step(100, 103), 103);
}

class KnobTest : public ::testing::Test {
protected:
    void SetUp() override {
        knob = new RotaryKnob(&parent);
        ui::set_control_id(knob, 1125);
        knob->setGeometry(0, 0, 101, 101);
        knob->SetMinimum(0);
        knob->SetMaximum(200);
        parent.show();
    }
    void mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, knob->mapToGlobal(at), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(knob, &event);
    }
    MessageRecorder parent;
    RotaryKnob* knob = nullptr;
};

TEST_F(KnobTest, ValuesStayWithinTheRange) {
    EXPECT_EQ(knob->SetValue(300), 200);
    EXPECT_EQ(knob->SetValue(-5), 0);
    EXPECT_EQ(knob->SetValue(0x9000), 0);  // a wrapped negative step
    EXPECT_EQ(ui::send_window_message(knob, RKM_SETVALUE, 150, 0), 150);
    EXPECT_EQ(ui::send_window_message(knob, RKM_GETVALUE, 0, 0), 150);
    ui::send_window_message(knob, RKM_SETMAX, 120, 0);
    EXPECT_EQ(knob->Value(), 120);
    ui::send_window_message(knob, RKM_SETMIN, 130, 0);
    EXPECT_EQ(knob->Value(), 130);
}

TEST_F(KnobTest, CtrlClickSetsOneHundred) {
    knob->SetValue(20);
    mouse(QEvent::MouseButtonPress, {50, 90}, Qt::ControlModifier);
    EXPECT_EQ(knob->Value(), 100);
    EXPECT_FALSE(knob->Dragging());
    knob->SetMinimum(50);
    knob->SetMaximum(150);
    knob->SetValue(150);
    mouse(QEvent::MouseButtonPress, {10, 10}, Qt::ControlModifier);
    EXPECT_EQ(knob->Value(), 100);
}

TEST_F(KnobTest, DragMovesFivePerStepAndReportsToTheParent) {
    knob->SetValue(100);
    mouse(QEvent::MouseButtonPress, {52, 90});  // the maximum end
    EXPECT_EQ(knob->Value(), 105);
    mouse(QEvent::MouseMove, {52, 90});
    knob->DragTick({52, 90});  // the drag timer keeps going while the mouse rests
    EXPECT_EQ(knob->Value(), 115);
    QCoreApplication::sendPostedEvents(knob);
    EXPECT_EQ(knob->Value(), 115);  // no moves of its own beyond the steps
    mouse(QEvent::MouseButtonRelease, {52, 90});
    EXPECT_FALSE(knob->Dragging());

    const auto changing = parent.only(RKN_CHANGING);
    ASSERT_EQ(changing.size(), 3u);
    EXPECT_EQ(changing[2].wParam, 1125u);
    EXPECT_EQ(ui::high_word(static_cast<std::uint32_t>(changing[2].lParam)), 115u);
    const auto changed = parent.only(RKN_CHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(ui::high_word(static_cast<std::uint32_t>(changed[0].lParam)), 115u);
}

TEST_F(KnobTest, EndlessWheelStepsOneAtATimeAndRecordsTheDirection) {
    knob->SetSweep(360);
    knob->SetMinimum(1);
    knob->SetMaximum(36);
    knob->SetValue(36);
    mouse(QEvent::MouseButtonPress, {49, 95});  // just past the bottom, clockwise
    EXPECT_EQ(knob->Value(), 1);
    EXPECT_EQ(knob->Data().lastStep, +1);
    mouse(QEvent::MouseButtonRelease, {49, 95});
}

// A knob whose owner never lets the value past 150.
class CappedKnob : public CRotaryWnd {
public:
    CappedKnob() : CRotaryWnd(0, 200) {}
    int FilterValue(int, int proposed) override {
        ++filtered;
        return std::min(proposed, 150);
    }
    int filtered = 0;
};

TEST_F(KnobTest, RefusingOwnerDoesNotMakeTheDragSpin) {
    CappedKnob owner;
    owner.Subclass(knob);
    knob->SetValue(150);
    mouse(QEvent::MouseButtonPress, {52, 90});
    for (int i = 0; i < 20; ++i) QCoreApplication::sendPostedEvents(knob);
    EXPECT_EQ(knob->Value(), 150);
    EXPECT_LT(owner.filtered, 5);
    mouse(QEvent::MouseButtonRelease, {52, 90});
}

TEST_F(KnobTest, HidingEndsTheDrag) {
    mouse(QEvent::MouseButtonPress, {52, 90});
    knob->hide();
    EXPECT_FALSE(knob->Dragging());
    EXPECT_EQ(parent.only(RKN_CHANGED).size(), 1u);
}

// An override knob of minimum..maximum with its edit and step buttons.
template <int Minimum, int Maximum>
class OverrideKnobTest : public ::testing::Test {
protected:
    void SetUp() override {
        knob = new RotaryKnob(&panel);
        ui::set_control_id(knob, 1125);
        edit = new CRotaryEdit(&panel);
        ui::set_control_id(edit, 1126);
        up = new CRotaryBtn(&panel);
        up->setText("5");
        ui::set_control_id(up, 1127);
        down = new CRotaryBtn(&panel);
        down->setText("-5");
        ui::set_control_id(down, 1128);
        rotary.Subclass(knob);
        rotary.Attach(1126, 1127, 1128, CRotaryWnd::kKnobEnabled);
        panel.show();
    }
    void key(int code, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &event);
    }
    void type(const QString& digits) {
        edit->clear();
        for (QChar c : digits) key(Qt::Key_0 + c.digitValue(), QString(c));
        key(Qt::Key_Return, "\r");
    }
    void leave() {
        QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &event);
    }

    class Recorded : public CRotaryWnd {
    public:
        Recorded() : CRotaryWnd(Minimum, Maximum) {}
        void OnValueChanged(int value) override { values.push_back(value); }
        std::vector<int> values;
    };

    QWidget panel;
    RotaryKnob* knob;
    CRotaryEdit* edit;
    CRotaryBtn* up;
    CRotaryBtn* down;
    Recorded rotary;
};

using SpindleKnobTest = OverrideKnobTest<50, 150>;
using FeedKnobTest = OverrideKnobTest<0, 200>;

TEST_F(SpindleKnobTest, EditShowsAndTakesTheValue) {
    EXPECT_EQ(edit->text(), "100");
    type("150");
    EXPECT_EQ(knob->Value(), 150);
    type("170");
    EXPECT_EQ(knob->Value(), 150);
    EXPECT_EQ(edit->text(), "150");
    key(Qt::Key_Minus, "-");
    key(Qt::Key_Minus, "-");
    EXPECT_EQ(knob->Value(), 148);
    key(Qt::Key_A, "a");  // letters are ignored
    EXPECT_EQ(edit->text(), "148");
    EXPECT_EQ(rotary.values.back(), 148);
}

// Whatever was typed around the number, its leading whole number is what the
// feed override becomes, and the field then shows that value.
TEST_F(FeedKnobTest, TypedTextSetsItsLeadingNumber) {
    struct Case {
        const char* text;
        bool byEnter;  // else by leaving the field
        int value;
    };
    const Case cases[] = {
        {"99.5", true, 99},    // a fraction is dropped
        {"150%", true, 150},   // so is a unit
        {"1,5", false, 1},     // and a decimal comma
        {" 42", false, 42},    // leading blanks are skipped
        {"65636", true, 200},  // beyond 16 bits still means "too much"
        {"100.9", true, 100},  // the value it already had
        {"", true, 0},         // no number: the minimum
        {".5", false, 0},
    };
    for (const Case& c : cases) {
        knob->SetValue(100);
        edit->clear();
        QTest::keyClicks(edit, c.text);
        if (c.byEnter) {
            key(Qt::Key_Return, "\r");
        } else {
            leave();
        }
        EXPECT_EQ(knob->Value(), c.value) << c.text;
        EXPECT_EQ(edit->text().toStdString(), std::to_string(c.value)) << c.text;
    }
}

// Editing keys that insert nothing still change the text; leaving the field
// must then take it, or the field would show a value the machine does not have.
TEST_F(FeedKnobTest, LeavingAfterAnyEditTakesTheText) {
    struct Case {
        int code;
        Qt::KeyboardModifiers modifiers;
        const char* text;  // as the keyboard reports it
        int cursor;        // -1: all stays selected
        int value;
    };
    const Case cases[] = {
        {Qt::Key_Backspace, Qt::NoModifier, "\b", 3, 12},  // "125" -> "12"
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", 0, 25},   // "125" -> "25"
        {Qt::Key_X, Qt::ControlModifier, "\x18", -1, 0},   // everything cut
    };
    for (const Case& c : cases) {
        knob->SetValue(125);
        if (c.cursor >= 0) edit->setCursorPosition(c.cursor);
        QKeyEvent event(QEvent::KeyPress, c.code, c.modifiers, c.text);
        QCoreApplication::sendEvent(edit, &event);
        leave();
        EXPECT_EQ(knob->Value(), c.value) << c.code;
        EXPECT_EQ(edit->text().toStdString(), std::to_string(c.value)) << c.code;
    }
    knob->SetValue(125);
    edit->setCursorPosition(3);
    leave();  // leaving without an edit keeps the value
    EXPECT_EQ(knob->Value(), 125);
    EXPECT_EQ(edit->text(), "125");
}

TEST_F(SpindleKnobTest, ButtonsStepAtOnceAndRepeatWhileHeld) {
    EXPECT_EQ(up->Step(), 5);
    EXPECT_EQ(down->Step(), -5);
    QMouseEvent pressEvent(QEvent::MouseButtonPress, QPointF(2, 2), up->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(up, &pressEvent);
    EXPECT_EQ(knob->Value(), 105);
    EXPECT_TRUE(up->Repeating());
    up->RepeatTick();
    EXPECT_EQ(knob->Value(), 110);
    QMouseEvent releaseEvent(QEvent::MouseButtonRelease, QPointF(2, 2), up->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                             Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(up, &releaseEvent);
    EXPECT_FALSE(up->Repeating());
    knob->SetValue(52);
    EXPECT_EQ(rotary.AddToValue(-5), 50);  // stepping below the minimum stops there
}

TEST_F(SpindleKnobTest, DisablingSwapsTheKnobAndItsButtons) {
    EXPECT_NE(rotary.Enable(true), 0);  // already enabled
    EXPECT_EQ(rotary.Enable(false), 0);
    EXPECT_FALSE(knob->isEnabled());
    EXPECT_FALSE(up->isEnabled());
    EXPECT_EQ(knob->BitmapId(), CRotaryWnd::kKnobDisabled);
    EXPECT_EQ(rotary.Enable(true), 0);
    EXPECT_EQ(knob->BitmapId(), CRotaryWnd::kKnobEnabled);
}

}  // namespace
