/*
 * Builds the table that ties each command id of the verification window to the function that runs
 * it and the tests that enable and check it. The functions hold the frame pointer and ask for its
 * view and session at each call, so the table can be built before the view exists, but the frame
 * must outlive it. Toolbar order and texts are kept in separate lists and joined to the table by
 * id alone.
 */
#include "control/verify/ui/verify_commands.h"

#include <mutex>

#include "control/kernel/machine/control_status.h"
#include "control/services/common/string_table.h"
#include "control/verify/preview_binding.h"
#include "control/verify/ui/verify_frame.h"

namespace verify {
namespace {

constexpr double kZoomIn = 1.1;
// This is 1 / 1.1, so a zoom in followed by a zoom out brings the scale back to where it was, up
// to rounding.
constexpr double kZoomOut = 0.9090909090909091;
constexpr double kStepDegrees = 5;
constexpr unsigned ID_HIDE_VERIFY = 32872;
constexpr unsigned ID_DOCKABLE_VERIFY = 32884;

constexpr shell::ResString kTexts[] = {
    {ID_VERIFY_SOLID, "Verify with a solid model\nSolid Verify"},
    {ID_VERIFY_CENTERLINE, "Verify with the tool centre line\nCenterline Verify"},
    {ID_VERIFY_FASTER, "Verify faster\nVerify Faster"},
    {ID_VERIFY_SLOWER, "Verify slower\nVerify Slower"},
    {ID_VERIFY_ZOOM_IN, "Zoom in\nZoom In"},
    {ID_VERIFY_ZOOM_OUT, "Zoom out\nZoom Out"},
    {ID_VERIFY_TILT_DOWN, "Tilt the view down\nTilt Down"},
    {ID_VERIFY_TILT_UP, "Tilt the view up\nTilt Up"},
    {ID_VERIFY_ROTATE_CW, "Rotate the view clockwise\nRotate Clockwise"},
    {ID_VERIFY_ROTATE_CCW, "Rotate the view counter-clockwise\nRotate Counter-Clockwise"},
    {ID_VERIFY_SETTINGS, "Change the verify settings\nVerify Settings"},
    {ID_VERIFY_REDRAW, "Draw the verification again\nRedraw"},
    {ID_VERIFY_STOP_REDRAW, "Stop drawing the verification\nStop Redraw"},
    {ID_VERIFY_RESET, "Start again with a blank stock\nReset"},
    {ID_VIEW_VERIFY, "Show or hide the verify window\nVerify Window"},
    {ID_VERIFY_WINDOW_TIP, "Verify Window\nVerify Window"},
    {2191, "Verify"},
    {IDS_VERIFY_PLAYER_INIT_ERROR, "Error initializing verify player"},
    {IDS_VERIFY_PLAYER_RESET_ERROR, "Error resetting the state of the verify player"},
    {IDS_PREVIEW_LOAD_ERROR, "Error loading PREVIEW.DLL.\nYou may need to reinstall the software."},
    {IDS_VERIFY_SETUP_CAPTION, "Verify Setup"},
};

}  // namespace

// The list is built at the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<unsigned>& verify_toolbar_buttons() {
    static const std::vector<unsigned> buttons = {ID_VERIFY_SOLID,
                                                  ID_VERIFY_CENTERLINE,
                                                  0,
                                                  ID_VERIFY_SLOWER,
                                                  ID_VERIFY_FASTER,
                                                  0,
                                                  ID_VERIFY_ZOOM_OUT,
                                                  ID_VERIFY_ZOOM_IN,
                                                  0,
                                                  ID_VERIFY_ROTATE_CW,
                                                  ID_VERIFY_TILT_UP,
                                                  ID_VERIFY_TILT_DOWN,
                                                  ID_VERIFY_ROTATE_CCW,
                                                  0,
                                                  ID_VERIFY_SETTINGS,
                                                  ID_VERIFY_REDRAW,
                                                  ID_VERIFY_STOP_REDRAW,
                                                  ID_VERIFY_RESET};
    return buttons;
}

void register_verify_strings() {
    // Each window that is created calls this. The flag makes the loop run once per process, and a
    // caller on another thread waits until the texts are in.
    static std::once_flag once;
    std::call_once(once, [] {
        // An id the string table already holds keeps its text, so strings loaded earlier win over
        // these defaults.
        for (const shell::ResString& text : kTexts)
            if (!shell::has_res_string(text.id)) shell::add_res_strings({text});
    });
}

// The helpers below are locals, so the table's functions capture them by value; a reference would
// dangle once this returns.
std::vector<VerifyCommand> verify_commands(CVerifyFrame* frame) {
    // Null until the frame has a view with a session, which is why each user of it tests the
    // result first.
    auto session = [frame] { return frame->View() ? frame->View()->Session() : nullptr; };
    // The same limit as in CVerifyFrame::ShowBar: 3 axes pass, 4 do not.
    auto fewAxes = [frame] { return frame->AxisCount() < 4; };
    // A running machine blocks speed changes unless the run is itself a verify run. Without a
    // context there is no status to ask, so the change is allowed.
    auto speedAllowed = [frame] {
        ControlContext* ctx = frame->View() ? frame->View()->Context() : nullptr;
        if (!ctx) return true;
        const ControlLiveStatus status = ctl_live_status(ctx);
        return !status.HasRunFlags(RUN_RUNNING) || status.HasRunFlags(RUN_VERIFY);
    };
    // Without a session neither player type is checked.
    auto type = [session](int t) { return session() && session()->Settings().playerType == t; };
    auto setType = [session](int t) {
        if (session()) session()->SetPlayerType(t);
    };
    // The step is added without a range test; the enabled tests of the two commands keep the
    // range. Faster is offered up to index 11 and so reaches 12, Slower from index 1 and so
    // reaches 0. Test enabled before run.
    auto speed = [session](int step) {
        if (VerifySession* s = session()) s->SetSpeedIndex(s->Settings().speedIndex + step);
    };
    auto rotate = [session](double tilt, double turn) {
        if (session()) session()->RotateView(tilt, turn);
    };
    auto zoom = [session](double factor) {
        if (session()) session()->ZoomView(factor);
    };
    // Zooming is offered only while the session has a centre-line player.
    auto centreLine = [session] { return session() && session()->CenterLine() != nullptr; };
    auto shown = [frame] { return frame->IsBarVisible() != 0; };
    // Goes through the frame's own ShowBar, so its refusals hold for these commands too: with 4
    // axes a request to show leaves the bar hidden.
    auto toggle = [frame] { frame->ShowBar(!frame->IsBarVisible()); };
    return {
        {ID_VERIFY_SOLID, [setType] { setType(PLAYER_SOLID); }, fewAxes, [type] { return type(PLAYER_SOLID); }},
        {ID_VERIFY_CENTERLINE, [setType] { setType(PLAYER_CENTERLINE); }, fewAxes,
         [type] { return type(PLAYER_CENTERLINE); }},
        {ID_VERIFY_FASTER,
         [speed] { speed(1); },
         [session, speedAllowed] { return session() && session()->Settings().speedIndex <= 11 && speedAllowed(); },
         {}},
        {ID_VERIFY_SLOWER,
         [speed] { speed(-1); },
         [session, speedAllowed] { return session() && session()->Settings().speedIndex >= 1 && speedAllowed(); },
         {}},
        {ID_VERIFY_ZOOM_IN, [zoom] { zoom(kZoomIn); }, centreLine, {}},
        {ID_VERIFY_ZOOM_OUT, [zoom] { zoom(kZoomOut); }, centreLine, {}},
        {ID_VERIFY_TILT_DOWN, [rotate] { rotate(kStepDegrees, 0); }, {}, {}},
        {ID_VERIFY_TILT_UP, [rotate] { rotate(-kStepDegrees, 0); }, {}, {}},
        {ID_VERIFY_ROTATE_CW, [rotate] { rotate(0, kStepDegrees); }, {}, {}},
        {ID_VERIFY_ROTATE_CCW, [rotate] { rotate(0, -kStepDegrees); }, {}, {}},
        {ID_VERIFY_REDRAW,
         [session] {
             // Redraw and Stop Redraw exclude each other: this one needs a session that is not
             // replaying, and a visible bar as well, while the other needs one that is replaying.
             if (session()) session()->Redraw(true);
         },
         [session, shown] { return shown() && session() && !session()->IsReplaying(); },
         {}},
        {ID_VERIFY_STOP_REDRAW,
         [session] {
             if (session()) session()->Redraw(false);
         },
         [session] { return session() && session()->IsReplaying(); },
         {}},
        {ID_VERIFY_RESET,
         [session] {
             // This command has no enabled test, so it can be run before a session exists; it then
             // does nothing.
             if (session()) session()->ResetStock();
         },
         {},
         {}},
        {ID_VIEW_VERIFY, toggle, fewAxes, shown},
        {ID_HIDE_VERIFY, toggle, fewAxes, {}},
        {ID_DOCKABLE_VERIFY,
         [frame] { frame->IsDocked() ? frame->Float(false) : frame->Dock(false); },
         {},
         [frame] { return frame->IsDocked(); }},
    };
}

}  // namespace verify
