/*
 * Drives the render window's mouse handling with made-up clicks at its centre and checks what each
 * click does to the scene. The click's meaning comes from nextClickMode in the window's context: 1
 * drops a staged part, 3 deletes the object under the mouse. Staging an object quietens the mouse
 * for a while, so a test has to move the manual clock on before its click counts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "sim3d/control/render_window.h"
#include "sim3d/control/tests/control_fixture.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/render/rwl.h"

namespace ko3d::test {
namespace {

class ObjectClicks : public ControlFixture {
protected:
    // A left click at the window's centre, as the window system gives it.
    static void click_centre(QWidget* window) {
        const QPointF at(window->width() / 2, window->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, window->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent delivers the press before it returns, so the scene can be checked at once
        // without running the event loop.
        QApplication::sendEvent(window, &press);
    }
};

TEST_F(ObjectClicks, AStagedPartIsDroppedOnTheClickedTableOnceTheQuietTimeIsOver) {
    const auto control = make_control();
    RenderWindow* window = RenderWindow::of(static_cast<WindowId>(open3d(*control, 2)));
    ASSERT_TRUE(window);
    SimWindowContext& context = *window->context();
    ASSERT_EQ(call_short(*control, "CreateAtLocation",
                         {std::string("TABLE Bench 1 scale=3,3,1"), 0.0f, 0.0f, 0.0f, std::int16_t(0)}),
              1);
    // This only stages the crate and sets the click mode; object 2 does not exist until a click is
    // accepted.
    ASSERT_EQ(call_short(*control, "CreateOnNextClick", {std::string("BOX Crate 2 scale=0.1,0.1,0.1")}), 1);
    EXPECT_EQ(context.mainView.nextClickMode, 1);
    click_centre(window);  // the click that armed it
    EXPECT_EQ(FindObjectByIntID(context, 2), 0u);
    // 200 ms is past the quiet time, so the same click at the same place now counts.
    clock.advance(200);
    click_centre(window);
    const RwClump box = FindObjectByIntID(context, 2);
    ASSERT_NE(box, 0u) << (boxes.empty() ? "" : boxes.front().text);
    RwV3d at;
    RwGetClumpOrigin(box, &at);
    EXPECT_NEAR(at.y, 0.8f, 1e-3);  // on the table top
    // A successful drop ends the mode, so a further click places no second crate.
    EXPECT_EQ(context.mainView.nextClickMode, 0);
}

TEST_F(ObjectClicks, DeletionAtAClickAsksAndTellsTheHost) {
    const auto control = make_control();
    RenderWindow* window = RenderWindow::of(static_cast<WindowId>(open3d(*control, 2)));
    ASSERT_TRUE(window);
    SimWindowContext& context = *window->context();
    ASSERT_EQ(call_short(*control, "CreateAtLocation",
                         {std::string("TABLE Bench 1 scale=3,3,1"), 0.0f, 0.0f, 0.0f, std::int16_t(0)}),
              1);
    // Cleared so that the count of one below covers the deletion's question alone.
    boxes.clear();
    // Replaces the fixture's sink, so that the question is answered with yes; TearDown removes
    // this one as well.
    set_sim_box_sink([this](const SimMessageBox& box) {
        boxes.push_back(box);
        return kSimAnswerYes;
    });
    clock.advance(200);  // creating staged it, which quietened the mouse
    // The mode is set straight in the context, without a call through the control.
    context.mainView.nextClickMode = 3;
    click_centre(window);
    EXPECT_EQ(FindObjectByIntID(context, 1), 0u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Kelvast");
    EXPECT_EQ(boxes[0].style, SimBoxStyle::yesNoWarning);
}

}  // namespace
}  // namespace ko3d::test
