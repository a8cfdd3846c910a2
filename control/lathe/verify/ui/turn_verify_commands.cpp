/*
 * Supplies the texts of the turning window's commands, the order of its buttons and menu items,
 * and the table that ties each id to an action and its state tests. The table's closures keep only
 * the frame pointer and look up the view and engine at each call. It can therefore be built before
 * the view exists, and an engine command then does nothing. The frame must outlive every copy of
 * the table.
 */
#include "control/lathe/verify/ui/turn_verify_commands.h"

#include <mutex>

#include "control/lathe/verify/turn_verify_engine.h"
#include "control/lathe/verify/ui/turn_verify_frame.h"
#include "control/services/common/string_table.h"

namespace lathe_verify {
namespace {

using namespace verify;

constexpr unsigned ID_HIDE_VERIFY = 32872;
constexpr unsigned ID_DOCKABLE_VERIFY = 32884;

// The part after the line break is the short tip, the part before it the longer prompt. Entries
// without a line break are whole texts, such as the bar's title 2191.
constexpr shell::ResString kTexts[] = {
    {ID_VERIFY_REDRAW, "Draw the verification again\nRedraw"},
    {ID_VERIFY_STOP_REDRAW, "Stop drawing the verification\nStop Redraw"},
    {ID_VERIFY_ZOOM_IN, "Zoom in\nZoom In"},
    {ID_VERIFY_ZOOM_OUT, "Zoom out\nZoom Out"},
    {ID_TURN_PAN_LEFT, "Move the view to the left\nPan Left"},
    {ID_TURN_PAN_UP, "Move the view up\nPan Up"},
    {ID_TURN_PAN_DOWN, "Move the view down\nPan Down"},
    {ID_TURN_PAN_RIGHT, "Move the view to the right\nPan Right"},
    {ID_TURN_CENTER_STOCK, "Centre the view on the stock\nCenter Stock"},
    {ID_VERIFY_SETTINGS, "Change the verify settings\nVerify Settings"},
    {ID_VERIFY_RESET, "Start again with a blank stock\nReset"},
    {ID_VERIFY_FASTER, "Verify faster\nVerify Faster"},
    {ID_VERIFY_SLOWER, "Verify slower\nVerify Slower"},
    {ID_TURN_VERIFY_NC, "Verify the NC program\nVerify NC"},
    {ID_VIEW_VERIFY, "Show or hide the verify window\nVerify Window"},
    {ID_VERIFY_WINDOW_TIP, "Verify Window\nVerify Window"},
    {2191, "Verify"},
    {IDS_TURN_PLAYER_INIT_ERROR, "Error initializing verify player"},
    {IDS_TURN_PLAYER_RESET_ERROR, "Error resetting the state of the verify player"},
    {IDS_VERIFY_SETUP_CAPTION, "Verify Setup"},
};

}  // namespace

// The list is built at the first call and lives until the program ends, so the reference may be
// kept. A button also needs a case in turn_toolbar_image, or its picture stays blank.
const std::vector<unsigned>& turn_toolbar_buttons() {
    static const std::vector<unsigned> buttons = {ID_VERIFY_REDRAW,   ID_VERIFY_STOP_REDRAW, 0,
                                                  ID_VERIFY_ZOOM_IN,  ID_VERIFY_ZOOM_OUT,    0,
                                                  ID_TURN_PAN_LEFT,   ID_TURN_PAN_UP,        ID_TURN_PAN_DOWN,
                                                  ID_TURN_PAN_RIGHT,  ID_TURN_CENTER_STOCK,  0,
                                                  ID_VERIFY_SETTINGS, ID_VERIFY_RESET,       0,
                                                  ID_VERIFY_FASTER,   ID_VERIFY_SLOWER};
    return buttons;
}

// The four pan commands are left out here; they are reached by the toolbar. An id added here needs
// an entry in the command table to get its enabled state, and one in kTexts for its label.
const std::vector<unsigned>& turn_menu_items() {
    static const std::vector<unsigned> items = {ID_VERIFY_REDRAW,
                                                ID_VERIFY_STOP_REDRAW,
                                                ID_VERIFY_RESET,
                                                0,
                                                ID_VERIFY_ZOOM_IN,
                                                ID_VERIFY_ZOOM_OUT,
                                                ID_TURN_CENTER_STOCK,
                                                0,
                                                ID_VERIFY_FASTER,
                                                ID_VERIFY_SLOWER,
                                                0,
                                                ID_VERIFY_SETTINGS};
    return items;
}

void register_turn_verify_strings() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A text already in the table under the same id wins; these are only the fallback. As the
        // block runs once, a text removed from the table later is not put back.
        for (const shell::ResString& text : kTexts)
            if (!shell::has_res_string(text.id)) shell::add_res_strings({text});
    });
}

std::vector<VerifyCommand> turn_verify_commands(CTurnVerifyFrame* frame) {
    // Null until the frame has a view and the view an engine. Each caller below tests for it, so
    // commands may arrive at any time.
    auto engine = [frame]() -> TurnVerifyEngine* { return frame->View() ? frame->View()->Engine() : nullptr; };
    auto running = [frame] { return frame->View() && frame->View()->RunActive(); };
    // Turns an engine method without arguments into a command action. The inner closure copies
    // `engine` and `call`, because these locals are gone when the returned table is used; a
    // capture by reference would dangle.
    auto act = [engine](void (TurnVerifyEngine::*call)()) {
        return [engine, call] {
            if (TurnVerifyEngine* e = engine()) (e->*call)();
        };
    };
    auto pan = [engine](Pan direction) {
        return [engine, direction] {
            if (TurnVerifyEngine* e = engine()) e->PanView(direction);
        };
    };
    // The factor is fixed when the table is built, while the engine is looked up at each click.
    auto zoom = [engine](double factor) {
        return [engine, factor] {
            if (TurnVerifyEngine* e = engine()) e->Zoom(factor);
        };
    };
    // Redraw and Stop Redraw use this test in opposite senses, so at most one of them is enabled.
    // With the bar hidden and no replay running, both are disabled.
    auto replaying = [engine] { return engine() && engine()->ReplayEvent().is_set(); };
    auto shown = [frame] { return frame->IsBarVisible() != 0; };
    // ShowBar may refuse to show the bar while the emulation's screen is open, so the toggle can
    // leave it hidden.
    auto toggle = [frame] { frame->ShowBar(!frame->IsBarVisible()); };
    // An empty test in the third place means that the command is enabled at all times; the popup
    // menu reads it so. The last place holds a state test, given only for the commands that show
    // or dock the bar.
    return {
        {ID_VERIFY_REDRAW,
         act(&TurnVerifyEngine::RequestFullReplay),
         [shown, replaying] { return shown() && !replaying(); },
         {}},
        {ID_VERIFY_STOP_REDRAW, act(&TurnVerifyEngine::StopRedraw), replaying, {}},
        {ID_VERIFY_RESET, act(&TurnVerifyEngine::ResetStock), {}, {}},
        {ID_VERIFY_SETTINGS,
         [frame] {
             // The enabled test below keeps the sheet closed during a run, the same rule that the
             // view applies to a double click.
             if (frame->View()) frame->View()->ShowSettings();
         },
         [running] { return !running(); },
         {}},
        {ID_TURN_VERIFY_NC, [] {}, [engine] { return engine() && engine()->VerifyNcEnabled(); }, {}},
        {ID_VERIFY_FASTER,
         act(&TurnVerifyEngine::Faster),
         [engine] { return engine() && engine()->Player() && engine()->Player()->CanGoFaster(); },
         {}},
        {ID_VERIFY_SLOWER,
         act(&TurnVerifyEngine::Slower),
         [engine] { return engine() && engine()->Player() && engine()->Player()->CanGoSlower(); },
         {}},
        {ID_TURN_PAN_DOWN, pan(Pan::Down), {}, {}},
        {ID_TURN_PAN_UP, pan(Pan::Up), {}, {}},
        {ID_TURN_PAN_RIGHT, pan(Pan::Right), {}, {}},
        {ID_TURN_PAN_LEFT, pan(Pan::Left), {}, {}},
        {ID_TURN_CENTER_STOCK, act(&TurnVerifyEngine::CenterStock), {}, {}},
        {ID_VERIFY_ZOOM_IN, zoom(TurnVerifyEngine::kZoomIn), {}, {}},
        {ID_VERIFY_ZOOM_OUT, zoom(TurnVerifyEngine::kZoomOut), {}, {}},
        {ID_VIEW_VERIFY, toggle, {}, shown},
        {ID_HIDE_VERIFY, toggle, {}, {}},
        {ID_DOCKABLE_VERIFY,
         [frame] { frame->IsDocked() ? frame->Float(false) : frame->Dock(false); },
         {},
         [frame] { return frame->IsDocked(); }},
    };
}

}  // namespace lathe_verify
