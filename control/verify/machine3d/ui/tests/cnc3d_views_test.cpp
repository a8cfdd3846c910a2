// The extra views' mouse over a stand-in 3D control that records the
// mouse messages it is sent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <vector>

#include "control/verify/machine3d/ui/cnc3d_views.h"

namespace {

using ko3d::Variant;
using platform::com::DispId;
using platform::com::Guid;
using platform::com::HRESULT;

// Answers 0 to everything; keeps the message number of each mouse message.
class RecordingControl : public ko3d::IKo3DSim {
public:
    // The view, coordinates and buttons are ignored: the test asks only which messages arrive and
    // in what order.
    std::int16_t On3DMouseMessage(const Variant&, std::int16_t message, std::int16_t, std::int32_t,
                                  std::int32_t) override {
        // The 16-bit number widens to int here, so the list compares directly with the expected
        // vector of a case.
        messages.push_back(message);
        return 0;
    }
    // Message numbers in order of arrival. Nothing clears the list, so it takes a new control to
    // start from an empty one.
    std::vector<int> messages;

    // The remaining overrides do nothing and return an empty value: a null pointer here, zero for
    // the numbers, a default Variant or an empty string elsewhere. Out parameters are left
    // untouched, so a caller that reads one afterwards finds what it had put there itself.
    std::shared_ptr<void> query_interface(const Guid&) override { return nullptr; }
    HRESULT id_of_name(std::string_view, DispId*) override { return {}; }
    HRESULT invoke(DispId, unsigned, std::span<const Variant>, Variant*) override { return {}; }
    std::int16_t Load3DFile(const std::string&) override { return {}; }
    std::int16_t GetObjectData(std::int16_t, void*) override { return {}; }
    std::int16_t GetNewIntID() override { return {}; }
    Variant Open3D(std::int16_t, const std::string&, std::int16_t) override { return {}; }
    void SetRedrawDelay(std::int16_t) override {}
    std::int16_t InitSerialPort() override { return {}; }
    std::int16_t ExitSerialPort() override { return {}; }
    std::int16_t Set3DMode(std::int16_t, const std::string&) override { return {}; }
    std::int16_t IsDemoRun() override { return {}; }
    std::int16_t GetResourcePath(void*) override { return {}; }
    std::int16_t ShowBuilding(std::int16_t, std::int16_t, std::int16_t) override { return {}; }
    std::int16_t SendMsg(const std::string&, std::int16_t) override { return {}; }
    std::int16_t CreateAtLocation(const Variant&, float, float, float, std::int16_t) override { return {}; }
    std::int16_t CreateOnNextClick(const Variant&) override { return {}; }
    std::int16_t SetObjectName(std::int16_t, const std::string&) override { return {}; }
    std::string GetNewName(const std::string&) override { return {}; }
    std::int16_t SetExternalID(std::int16_t, std::int16_t) override { return {}; }
    std::int16_t SetObjectColor(std::int16_t, std::int32_t) override { return {}; }
    std::int16_t EscapeAll() override { return {}; }
    std::int16_t SetHwndList(void*, std::int16_t) override { return {}; }
    void SetNextClick(const Variant&, std::int16_t) override {}
    std::int16_t Escape(const Variant&) override { return {}; }
    std::int16_t SetNextClickAll(std::int16_t) override { return {}; }
    std::int16_t On3DVScroll(const Variant&, std::int16_t, std::int16_t) override { return {}; }
    std::int16_t CameraTopView(const Variant&) override { return {}; }
    std::int16_t CameraTopViewAll() override { return {}; }
    std::int16_t GetObjectPosition(std::int16_t, float*, float*, float*, float*) override { return {}; }
    std::int16_t SetObjectPosition(std::int16_t, float, float, float, float) override { return {}; }
    std::int16_t RotateObject(std::int16_t, float) override { return {}; }
    std::int16_t SetObjectCapacity(std::int16_t, std::int16_t) override { return {}; }
    std::int16_t ScaleObject(std::int16_t, float, float, float) override { return {}; }
    std::int16_t Save3DFile(const std::string&) override { return {}; }
    std::int16_t RenderView(const Variant&) override { return {}; }
    std::int16_t GetNextClick(const Variant&) override { return {}; }
    std::int16_t SetFloorSize(float, float) override { return {}; }
    std::int16_t SetObjectTecxture(const std::string&, const std::string&) override { return {}; }
    std::int16_t GetFloorSize(float*, float*) override { return {}; }
    std::int16_t SaveCameraPos() override { return {}; }
    std::int16_t SetCameraPos(void*) override { return {}; }
    std::int16_t GetCameraPos(void*) override { return {}; }
    std::int16_t StopDemoFile(const std::string&) override { return {}; }
    std::int16_t GetObjectDataName(const std::string&, void*) override { return {}; }
    std::int16_t DrawToDC(std::int64_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
        return {};
    }
    std::int16_t MoveClump(std::int16_t, std::int16_t, float, float, float, float, std::int16_t,
                           std::int16_t) override {
        return {};
    }
    std::int16_t SaveCameraPosExt(const std::string&, std::int16_t) override { return {}; }
    std::int16_t GetPickedRecord(const Variant&, void*, std::int16_t, std::int16_t) override { return {}; }
    std::int16_t Set3DEnvironment(void*) override { return {}; }
    std::int16_t get_BorderStyle() override { return {}; }
    void put_BorderStyle(std::int16_t) override {}
    void AboutBox() override {}
};

// The control knows the left and right buttons only: any other button, as
// the left one, would pick a point (and in the tool's click modes move the
// machine).
TEST(CNC3DView2, SendsTheControlTheLeftAndRightButtonsOnly) {
    // One row for each button. The three expected numbers stand in the order in which the loop
    // below sends its events, so the left button's press gives 513, its release 514 and its double
    // click 515. An empty list means that not a single message may arrive.
    const struct {
        Qt::MouseButton button;
        std::vector<int> expected;  // down, up, double click
    } cases[] = {
        {Qt::LeftButton, {513, 514, 515}},
        {Qt::RightButton, {516, 517, 518}},
        {Qt::MiddleButton, {}},
        {Qt::XButton1, {}},
    };
    for (const auto& c : cases) {
        // Adds the button to a failure's text, as the cases share the same expectations and the
        // line alone would not tell them apart.
        SCOPED_TRACE(c.button);
        // Declared before the view, so it is destroyed after it: the view is given the address of
        // this local, which has to stay valid for as long as the view exists.
        RecordingControl control;
        machine3d::CCNC3DView2 view;
        view.control = &control;
        // Makes the view large enough for the point (20, 30) used below to lie inside it.
        view.resize(100, 80);
        const QPointF at(20, 30);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}) {
            // Qt reports the buttons still down after the event: a release no longer includes the
            // button that went up, while a press and a double click do include theirs.
            const Qt::MouseButtons held =
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(c.button);
            QMouseEvent event(type, at, view.mapToGlobal(at), c.button, held, Qt::NoModifier);
            // sendEvent delivers before it returns, so the event can live on the stack and the
            // list is complete when the loop ends.
            QApplication::sendEvent(&view, &event);
        }
        // Compared before the move below is sent, as that adds a message of its own for each
        // button.
        EXPECT_EQ(control.messages, c.expected);
        // Moving goes to the control whatever button is held.
        QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, c.button, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        // An ASSERT, since back() on an empty vector is undefined. For the middle button the list
        // was empty up to this move, so a lost move message would otherwise be read from nothing.
        ASSERT_FALSE(control.messages.empty());
        // Looking at the last entry fits all the cases: after the left button's three messages it
        // is the fourth, after the middle button's none it is the first.
        EXPECT_EQ(control.messages.back(), 512);
    }
}

}  // namespace
