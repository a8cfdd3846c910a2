// The main frame's machine commands: zeroing, units, work coordinate
// systems, the feed override keys and the light, with the state rules of
// the set-up commands whose dialogs other parts give.

#include <QApplication>
#include <algorithm>

#include "control/kernel/machine/control.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/common/frame_command_ids.h"
#include "control/panels/dialogs/atc_confirm.h"
#include "control/frame/app_state.h"
#include "control/frame/frame_command_strings.h"
#include "control/frame/frame_host.h"
#include "control/frame/main_frame.h"
#include "control/services/common/message_box.h"
#include "control/services/language/translate.h"
#include "control/tooling/ui/tool_probe_open.h"

namespace {

// Registers the machine commands as sets of functions: what to run, when the command is enabled
// and when it shows as checked. Registration touches neither context nor controller; the functions
// fetch them from the host when called and do nothing, or answer no, without them. Most set-up
// commands get only a rule here, answered by RuleAllows, and an empty action. Zeroing, units and
// work systems act through the controller, while the feed and light commands use the ctl functions
// on the context.
constexpr int kLightOutput = 2;
constexpr double kFeedStep = 0.05, kFeedMaximum = 2.0;
// The confirmation preference: set, Zero Position asks nothing.

}  // namespace

void CMainFrame::AddMachineCommands() {
    // The returned function holds its own copy of id, so it stays valid after the loop variable
    // and this method are gone.
    auto rule = [this](unsigned id) { return [this, id] { return RuleAllows(id); }; };
    // Set-up commands whose dialogs other parts give: their rules stand here.
    for (unsigned id :
         {ID_SET_POSITION, ID_GOTO_POSITION, ID_SET_AXIS_TO_ZERO, ID_BACKLASH, ID_SETUP_OFFSETS, ID_SOFT_LIMITS,
          ID_COORD_SYSTEMS, ID_PREFERENCES, ID_TOOL_WIZARD, ID_FANUC_SCREEN, ID_VERIFY_SETTINGS})
        SetCommand(id, {{}, rule(id), {}});
    SetCommand(ID_SETUP_SPINDLE, {[this] {
                                      if (ControlContext* ctx = host_.Context()) ctl_spindle_dialog(ctx);
                                  },
                                  rule(ID_SETUP_SPINDLE),
                                  {}});

    SetCommand(ID_ZERO_POSITION,
               {[this] {
                    ControlContext* ctx = host_.Context();
                    CControl* control = host_.Controller();
                    if (!ctx || !control) return;
                    // The option skips only this question; the tool changer confirmation below is
                    // still asked for. No is the default button, and any answer but Yes leaves the
                    // positions alone.
                    if (!(ctx->optionFlags.load() & OPTION_NO_ZERO_CONFIRM) &&
                        shell::message_box_res(IDS_ZERO_POSITION_ASK, shell::MB_YESNO | shell::MB_ICONQUESTION |
                                                                          shell::MB_DEFBUTTON2) != shell::IDYES)
                        return;
                    if (!confirm_atc_unconfigured(ctx)) return;
                    // The beep tells the operator that the zeroing was reported as done; a refusal
                    // stays silent.
                    if (control->ZeroPositions()) QApplication::beep();
                },
                rule(ID_ZERO_POSITION),
                {}});

    auto units = [this, rule](bool inch) {
        return Command{[this, inch] {
                           if (CControl* control = host_.Controller()) control->SetMetricMode(inch, false);
                       },
                       rule(inch ? ID_INCH : ID_METRIC),
                       [this, inch] {
                           const ControlContext* ctx = host_.Context();
                           // With a context, exactly one of the two unit commands is checked. For
                           // metric 1 the inch command compares true with true and gives false,
                           // while the metric command compares true with false and gives true.
                           return ctx && (ctx->metric != 0) != inch;
                       },
                       true};
    };
    SetCommand(ID_INCH, units(true));
    SetCommand(ID_METRIC, units(false));

    // The last number is included, and systems count from 0: the third command number stands for
    // system 2.
    for (unsigned id = ID_FIRST_WORK_SYSTEM; id <= ID_LAST_WORK_SYSTEM; ++id) {
        const int system = static_cast<int>(id - ID_FIRST_WORK_SYSTEM);
        SetCommand(id, {[this, system] {
                            ControlContext* ctx = host_.Context();
                            CControl* control = host_.Controller();
                            // Choosing the system that is already active is dropped here, so the
                            // controller is not asked to switch for nothing.
                            if (ctx && control && ctx->activeSystem.load() != system)
                                control->SetActiveCoordSystem(system);
                        },
                        rule(id),
                        [this, system] {
                            const ControlContext* ctx = host_.Context();
                            return ctx && ctx->activeSystem.load() == system;
                        }});
    }

    // One builder serves both keys, the sign of step giving the direction. The clamp keeps the
    // result in range: 1.98 plus 0.05 becomes 2.0, and 0.03 minus 0.05 becomes 0.0. While the
    // state flag switches soft overrides off, the key is ignored.
    auto feed = [this](double step) {
        return [this, step] {
            ControlContext* ctx = host_.Context();
            if (!ctx || (ctx->state.load() & STATE_SOFT_OVERRIDES_OFF)) return;
            ctl_set_feed_override(ctx, std::clamp(ctx->feedOverride + step, 0.0, kFeedMaximum));
        };
    };
    // Neither feed command has an enabled function, so the check for switched-off overrides has to
    // stand in the action itself.
    SetCommand(ID_FEED_UP, {feed(kFeedStep), {}, {}});
    SetCommand(ID_FEED_DOWN, {feed(-kFeedStep), {}, {}});

    // The new state is the opposite of what the output reads now, not of a remembered value, so
    // the command stays right when the light was switched by other means.
    SetCommand(ID_LIGHT, {[this] {
                              if (ControlContext* ctx = host_.Context())
                                  ctl_set_output(ctx, kLightOutput, ctl_output_is_on(ctx, kLightOutput) ? 0 : 1);
                          },
                          [this] {
                              ControlContext* ctx = host_.Context();
                              // The light asks the controller whether this output may be switched,
                              // where the commands above go through RuleAllows.
                              return ctx && ctl_function_allowed(ctx, kLightOutput);
                          },
                          [this] {
                              const ControlContext* ctx = host_.Context();
                              return ctx && ctl_output_is_on(ctx, kLightOutput);
                          }});

    // The probe itself comes with the tool changers; its rule stands here.
    SetCommand(ID_TOOL_PROBE,
               {{}, [this] { return tool_probe_available(host_.Context()) && RuleAllows(ID_TOOL_PROBE); }, {}});
}
