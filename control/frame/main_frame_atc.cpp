// The main frame's tool-changer commands: operate and configure, the
// drawbar, the station palette and items (insert or remove a station's
// tool), and teaching the stations' locations.

#include <QAction>
#include <QCursor>
#include <algorithm>
#include <QMenu>
#include <QToolButton>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/core/support_utils.h"
#include "control/kernel/machine/control_status.h"
#include "control/panels/common/frame_command_ids.h"
#include "control/panels/toolbars/tool_bar_ex.h"
#include "control/frame/app_strings.h"
#include "control/frame/frame_command_strings.h"
#include "control/frame/frame_host.h"
#include "control/frame/main_frame.h"
#include "control/frame/station_tool_texts.h"
#include "control/frame/ui_wait.h"
#include "control/services/common/message_box.h"
#include "platform/log/logger.h"
#include "platform/log/safe_format.h"
#include "control/services/language/translate.h"
#include "control/services/security/command_access_table.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/atc_operator.h"
#include "control/tooling/tool_library.h"
#include "ui/messages/message_ids.h"
#include "ui/text/qt_strings.h"

namespace {

// Limits both the station items a menu lists and the teach commands that are registered, so
// FillStationMenu never lists a teach item without a command behind it.
constexpr int kMaxStationItems = 20;
constexpr uint32_t kDoorInterlock = 0x2;
constexpr uint32_t kClampWaitMs = 1000;
constexpr const char* kDoorOpen = "You cannot insert/remove tool when the door is open.";

// One null result covers three cases: no context, no active changer, and a context without a
// changer object. A non-null result also proves that ctx is not null, which several callers rely
// on before they read it.
CATC* changer(const ControlContext* ctx) { return ctx && atc_is_active() ? ctx->toolChanger : nullptr; }

// The translation replaces the text in place, so it starts from the English word each time and
// follows the language in use at the call.
std::string station_word() {
    std::string word = "Station";
    shell::translate_app_string(word);
    return word;
}

// A string-table text with one number filled in.
std::string numbered(unsigned id, int number) {
    return platform::format_message(shell::load_res_string(id), {std::to_string(number)});
}

// Only an explicit Yes counts; closing the box any other way is taken as No, so no machine action
// follows.
bool ask(const std::string& text) {
    return shell::show_message(text, shell::MB_YESNO | shell::MB_ICONQUESTION) == shell::IDYES;
}

}  // namespace

// The operator's right to operate the changer: the lathe's access table
// names it "Operate Turret", the mill's "Operate ATC".
bool CMainFrame::OperatingAllowed() const {
    // Without an access table nothing is restricted and the answer is true.
    const shell::CommandAccessTable* access = host_.AccessTable();
    return !access || access->IsAllowed(host_.IsLathe() ? ID_OPERATE_TURRET : ID_OPERATE_ATC) != 0;
}

void CMainFrame::AddToolChangerCommands() {
    SetCommand(ID_OPERATE_ATC, {[this] {
                                    // The changer is looked up on every call instead of being
                                    // captured, because these commands are registered once while
                                    // the context and its changer may be absent at any later
                                    // moment.
                                    if (CATC* atc = changer(host_.Context())) atc->Operate();
                                },
                                // The configuring query gates operating, and the other way round.
                                [this] {
                                    CATC* atc = changer(host_.Context());
                                    return atc && atc->CanConfigure() && OperatingAllowed();
                                },
                                {},
                                true});
    SetCommand(ID_CONFIGURE_ATC, {[this] {
                                      if (CATC* atc = changer(host_.Context())) atc->Configure();
                                  },
                                  [this] {
                                      CATC* atc = changer(host_.Context());
                                      return atc && atc->CanOperate();
                                  },
                                  {},
                                  true});
    SetCommand(ID_DRAWBAR, {[this] { ToggleDrawbar(); }, [this] { return DrawbarEnabled(); },
                            [this] {
                                // The drawbar is shown as open only while the air pressure is
                                // good; with low pressure the item is unchecked whatever
                                // IsDrawbarOpen says.
                                CATC* atc = changer(host_.Context());
                                return atc && atc->IsAirPressureOk() && atc->IsDrawbarOpen();
                            },
                            true});
    SetCommand(ID_ATC_PALETTE,
               {[this] {
                    QMenu palette(this);
                    // Placeholder 0 means there is nothing to replace, so the items are simply
                    // appended to this new menu. The menu lives only as long as exec runs; adding
                    // an existing QAction to a QMenu does not hand over its ownership, so the
                    // items outlast it.
                    FillStationMenu(&palette, 0, ID_FIRST_STATION);
                    // The palette drops down from the lower edge of its toolbar button. If the bar
                    // or the button does not exist, it opens at the mouse pointer.
                    QWidget* button = atcBar_ ? atcBar_->widgetForAction(ActionFor(ID_ATC_PALETTE)) : nullptr;
                    palette.exec(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
                },
                [this] {
                    CATC* atc = changer(host_.Context());
                    return atc && atc->IsStationReady(0);
                },
                {},
                true});
    // The menu lists at most kMaxStationItems stations, but the toolbar's
    // palette offers every station of the changer; each needs its command.
    for (int n = 0; n < ATC_MAX_STATIONS; ++n) {
        // Station indexes start at 0 and map straight to command numbers: index 4 is
        // ID_FIRST_STATION + 4 and is shown as station 5. The index n is captured by value because
        // the lambdas outlive the loop.
        SetCommand(ID_FIRST_STATION + static_cast<unsigned>(n), {[this, n] { RunStation(n); },
                                                                 [this, n] {
                                                                     CATC* atc = changer(host_.Context());
                                                                     return atc && atc->IsStationReady(n);
                                                                 },
                                                                 [this, n] {
                                                                     const ControlContext* ctx = host_.Context();
                                                                     CATC* atc = changer(ctx);
                                                                     // Tool 0 stands for an empty station or no changer.
                                                                     // Testing it first keeps an empty station from being
                                                                     // checked when currentTool is also 0, and keeps ctx
                                                                     // from being read when it is null.
                                                                     const int tool = atc ? atc->GetStationTool(n) : 0;
                                                                     return tool != 0 &&
                                                                            tool == ctx->currentTool.load();
                                                                 },
                                                                 true, [this, n] { return StationText(n); }});
        if (n >= kMaxStationItems) continue;  // stations are taught from the menu only
        const unsigned teach = ID_FIRST_TEACH + static_cast<unsigned>(n);
        SetCommand(teach, {[this, n] { TeachStation(n); },
                           [this, teach] {
                               const ControlContext* ctx = host_.Context();
                               if (host_.IsLathe()) return false;  // a turret's stations are not taught
                               // changer() comes first because it also rejects a null context,
                               // which HasRunFlags then needs. An unhomed machine is refused,
                               // since teaching stores the current machine position as the
                               // station's place.
                               if (!changer(ctx) || !ctx->HasRunFlags(RUN_HOMED)) return false;
                               const shell::CommandAccessTable* access = host_.AccessTable();
                               if (access && !access->IsAllowed(ID_INIT_STATIONS)) return false;
                               return RuleAllows(teach);
                           },
                           {},
                           true});
    }
    // An entry that does nothing when chosen; only its enabled state carries meaning.
    // FillStationMenu tests that state when it is given such an entry as placeholder.
    SetCommand(ID_NO_ATC, {[] {}, [] { return atc_is_automatic() != 0; }, {}});
    SetCommand(ID_NO_TEACH, {[] {},
                             [this] {
                                 CATC* atc = changer(host_.Context());
                                 return atc && !atc->manualChange && atc->HasStationPositions();
                             },
                             {}});
}

// Requires an active changer, good air pressure, a spindle that is not turning and output 0 off. A
// run in progress blocks the drawbar too, with one exception: a pause made with the hold button.
bool CMainFrame::DrawbarEnabled() const {
    const ControlContext* ctx = host_.Context();
    CATC* atc = changer(ctx);
    if (!atc) return false;
    // Both flags are needed. A running program that is paused without RUN_HOLD_BUTTON still keeps
    // the drawbar disabled.
    const bool heldByButton = ctx->HasRunFlags(RUN_PAUSED) && ctx->HasRunFlags(RUN_HOLD_BUTTON);
    if (ctx->HasRunFlags(RUN_RUNNING) && !heldByButton) return false;
    return atc->IsAirPressureOk() && !atc->IsSpindleTurning() && !ctl_output_is_on(ctx, 0);
}

// Opening only releases the tool and drops the verified configuration. Closing also has to find
// out whether a tool is still held, because the operator may have taken it out by hand while the
// drawbar was open.
void CMainFrame::ToggleDrawbar() {
    ControlContext* ctx = host_.Context();
    CATC* atc = changer(ctx);
    if (!atc) return;
    // Read before the wait for air pressure, so the direction is the one that applied when the
    // operator gave the command.
    const bool open = atc->IsDrawbarOpen() != 0;
    // Low air pressure may come back: the operator waits for it or gives up.
    if (!atc_wait_air_pressure(ctx)) return;
    if (!open) {
        atc->SetDrawbar(1);
        atc->SetConfigVerified(0);
        return;
    }
    atc->SetDrawbar(0);
    // The collet gets one second to clamp before its state is read; an earlier reading could take
    // a tool that is still being gripped for a missing one.
    delay_with_messages(kClampWaitMs);
    const int collet = atc->GetColletState();
    // Without a sensor nothing proves that the tool is gone, so the current tool is kept, just as
    // when the collet reports that it holds one.
    if (collet == COLLET_HOLDING || collet == COLLET_NO_SENSOR) return;
    // No tool is held: the current tool becomes 0 and the station unknown before the offset is
    // refreshed, so the refresh does not start from the tool that was removed.
    ctx->currentTool = 0;
    atc->SetCurrentStation(ATC_STATION_UNKNOWN);
    ctl_refresh_tool_offset(ctx);
}

// Builds the item's text each time it is asked for, so a changed tool or unit shows up at the next
// update. An empty station, or no changer, gives only the word and number: index 4 becomes
// "Station &5", where the ampersand marks the menu shortcut.
QString CMainFrame::StationText(int station) const {
    const ControlContext* ctx = host_.Context();
    CATC* atc = changer(ctx);
    const int tool = atc ? atc->GetStationTool(station) : 0;
    const std::string word = station_word();
    if (tool == 0) return ui::qt_text(platform::format_message("%s &%d", {word, std::to_string(station + 1)}));
    // An installed description function takes precedence over the tool library. If it throws,
    // description stays empty and station_item_text receives no value.
    if (const StationToolDescription& describe = station_tool_description()) {
        std::optional<std::string> description;
        try {
            description = describe(tool, ctx->metric != 0);
        } catch (const std::exception& error) {
            // A menu update must not end the program: the item shows the tool as invalid.
            platform::log_message(platform::LOG_ERROR, std::string("Station item: ") + error.what());
        }
        return ui::qt_text(station_item_text(word, station, tool, description));
    }
    std::string description;
    // Without a library the description stays empty and the item still shows its tool number, as
    // in "Station &5 : (T7 - )". Reading ctx is allowed here because a non-zero tool proves that
    // it exists.
    if (auto library = app_tool_library()) library->GetTool(tool).GetShortDescription(description, ctx->metric != 0);
    return ui::qt_text(platform::format_message(
        "%s &%d : (T%d - %s)", {word, std::to_string(station + 1), std::to_string(tool), description}));
}

// Serves two uses: filling a new menu with placeholder 0, and replacing a placeholder entry by the
// stations in an existing menu. Since the placeholder is removed afterwards, a second call for the
// same menu adds nothing and only updates the command states.
void CMainFrame::FillStationMenu(QMenu* menu, unsigned placeholder, unsigned firstItem) {
    CATC* atc = changer(host_.Context());
    QAction* holder = placeholder ? ActionFor(placeholder) : nullptr;
    // The placeholder's enabled query decides whether the stations may be listed yet. It is asked
    // last, after the entry is known to exist and to be in this menu.
    const bool replace = holder && menu->actions().contains(holder) && commands_[placeholder].enabled();
    if (atc && (replace || !placeholder)) {
        // A changer with 12 stations gives 12 items; one with 32 gives 20.
        const int count = std::min(atc->stationCount, kMaxStationItems);
        for (int i = 0; i < count; ++i) {
            const unsigned id = firstItem + static_cast<unsigned>(i);
            QAction* item = ActionFor(id);
            // Actions are created once and reused by later calls. The "#" is only a first text:
            // station commands carry a text function, while teach commands have none and get their
            // text just below.
            if (!item) item = MakeAction(id, QStringLiteral("#"));
            if (firstItem == ID_FIRST_TEACH)
                item->setText(ui::qt_text(platform::format_message("%s &%d", {station_word(), std::to_string(i + 1)})));
            if (holder)
                menu->insertAction(holder, item);
            else
                menu->addAction(item);
        }
        // Removed only after the loop, because each item is inserted in front of it. That keeps
        // the stations in ascending order at the placeholder's position.
        if (holder) menu->removeAction(holder);
    }
    UpdateCommandStates();
}

// Picks the action from the station's tool. On a mill with tool 7 in the station, the operator is
// asked to remove it if T7 is the current tool, and to insert it otherwise. An empty station first
// has to be given a tool.
void CMainFrame::RunStation(int station) {
    ControlContext* ctx = host_.Context();
    CATC* atc = changer(ctx);
    if (!atc) return;
    // The open door blocks the change only while its override state is not set.
    if ((ctx->interlocks.load() & kDoorInterlock) && !(ctx->state.load() & STATE_INTERLOCK1_OVERRIDE)) {
        shell::show_message(kDoorOpen, shell::MB_OK | shell::MB_ICONWARNING);  // not translated
        return;
    }
    if (atc->GetStationTool(station) == 0) {
        const bool chosen = atc_select_station_tool(ctx, station, ctx->currentTool.load());
        // A lathe operator who cancels the choice has answered; no warning follows.
        if (!chosen && host_.IsLathe()) return;
        // The station is read again instead of trusting the return value: what counts is whether
        // it now has a tool. A mill operator who cancels ends up here with the warning.
        if (atc->GetStationTool(station) == 0) {
            shell::message_box_res(IDS_STATION_NEEDS_TOOL, shell::MB_OK | shell::MB_ICONWARNING);
            return;
        }
        ui::send_window_message(this, ui::UWM_REFRESH_FRAME, 0, 0);
    }
    // Read after the selection above, so a tool assigned a moment ago is the one named in the
    // question and loaded.
    const int tool = atc->GetStationTool(station);
    const bool inSpindle = tool == ctx->currentTool.load();
    // A turret only turns to a tool; the tool at work stays there.
    if (inSpindle && host_.IsLathe()) return;
    if (!ask(numbered(inSpindle ? IDS_REMOVE_TOOL_ASK : IDS_INSERT_TOOL_ASK, tool))) return;
    if (inSpindle)
        atc_mdi_unload_tool(ctx);
    else
        atc_mdi_tool_change(ctx, tool);
}

void CMainFrame::TeachStation(int station) {
    if (host_.IsLathe()) {
        shell::show_message("OnInitializeStation() Not Implemented", shell::MB_OK);
        return;
    }
    ControlContext* ctx = host_.Context();
    CATC* atc = changer(ctx);
    if (!atc) return;
    std::string reason;
    // The changer can refuse the station and supplies the text shown to the operator. This happens
    // before the question, so nobody confirms a teach that cannot be done.
    if (!atc->CanTeachStation(station, reason)) {
        shell::show_message(reason, shell::MB_OK | shell::MB_ICONWARNING);
        return;
    }
    // The question names the station as the menu does, counting from 1, while SetStationPosition
    // below takes the index counting from 0.
    if (!ask(numbered(IDS_TEACH_STATION_ASK, station + 1))) return;
    // The machine position, read under the position lock.
    const AxisVector position = ctl_status(ctx).Positions();
    // Stores the first three axes of that single reading. The confirmation appears only if the
    // changer accepted the position.
    if (atc->SetStationPosition(station, position[0], position[1], position[2]))
        shell::show_message(numbered(IDS_STATION_TAUGHT, station + 1), shell::MB_OK | shell::MB_ICONINFORMATION);
}
