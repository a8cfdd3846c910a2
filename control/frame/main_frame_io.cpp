// The machine's outputs and inputs in the main frame: their tool bars,
// the output commands (39000 + n, index 100 the drawbar), the input
// commands that only show their input (39300 + n), and their prompts.

#include <QAction>
#include <QToolBar>
#include <algorithm>
#include <cstdlib>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/setting_readers.h"
#include "control/panels/toolbars/io_bars.h"
#include "control/frame/app_strings.h"
#include "control/frame/bitmap_cache.h"
#include "control/frame/frame_command_strings.h"
#include "control/frame/frame_host.h"
#include "control/frame/main_frame.h"
#include "platform/log/safe_format.h"
#include "control/services/language/translate.h"
#include "ui/text/qt_strings.h"

namespace {

// Ties the controller's mapped outputs and inputs to command numbers, so that one set of functions
// says what a button does, when it is enabled and when it looks pressed. CreateIoBars builds the
// two bars from the cached pictures, wires their buttons to OnCommand and IoPrompt, and ends by
// calling AddIoCommands. The registered functions keep only the place n in the map and look up the
// context and the mapped index on each call, so they follow a changed map. IoPrompt goes the other
// way, from a command number to the text shown for it.
constexpr int kDrawbarIndex = 100;
constexpr int kMaxIo = 128;

}  // namespace

// The installed function holds a pointer to this frame, so it has to be taken out again with
// install false before the frame is destroyed.
void CMainFrame::InstallToolbarImageLoader(bool install) {
    if (!install) {
        ctl_set_toolbar_image_loader(nullptr);
        return;
    }
    ctl_set_toolbar_image_loader([this](const std::string& image, bool isInput) {
        int index = -1;
        char* end = nullptr;
        const long number = std::strtol(image.c_str(), &end, 10);
        // Only a text that is a number from beginning to end counts as a resource: "12" is
        // resource 12, while "12.bmp" stops strtol at the dot and is looked up by name. The empty
        // text needs its own test, since strtol would leave end at the terminator and it would
        // pass as number 0.
        const bool resource = !image.empty() && *end == '\0' && number >= 0 && number < 65536;
        if (isInput)
            resource ? GetInputBitmap(number, index) : GetInputBitmap(image, index);
        else
            resource ? GetOutputBitmap(number, index) : GetOutputBitmap(image, index);
        return index;
    });
}

void CMainFrame::CreateIoBars() {
    ControlContext* ctx = host_.Context();
    if (!ctx) return;
    auto picture = [](BitmapCache* cache) {
        // The count is read at each call, so pictures added to the cache later are found; an index
        // at or past the count gives an empty pixmap.
        return [cache](int index) { return index < cache->ImageCount() ? cache->Image(index) : QPixmap(); };
    };
    // A row of their own: the message bar keeps its width in the first.
    addToolBarBreak(Qt::TopToolBarArea);
    outputsBar_ = new CWndOutputs(this);
    // If a bar cannot be created, the rest is left out: no button is wired and AddIoCommands is
    // not reached.
    if (!outputsBar_->Create(this, ctx, picture(outputImages_.get()))) return;
    inputsBar_ = new CWndInputs(this);
    if (!inputsBar_->Create(this, ctx, picture(inputImages_.get()))) return;
    for (CToolBarEx* bar : {static_cast<CToolBarEx*>(outputsBar_), static_cast<CToolBarEx*>(inputsBar_)}) {
        for (QAction* button : bar->actions()) {
            const unsigned id = button->data().toUInt();
            button->setToolTip(IoPrompt(id | 0x80000000u));
            connect(button, &QAction::hovered, this, [this, button, id] {
                // The prompt contains the present on or off state, so it is built anew at each
                // hover; the tool tip holds the name alone and is set once.
                button->setStatusTip(IoPrompt(id));
                SetStatusText(button->statusTip());
            });
            actions_.emplace(id, button);
        }
        connect(bar, &CToolBarEx::commandTriggered, this, [this](unsigned id) { OnCommand(id); });
    }
    // This must follow the creation of the bars, because the show and hide commands are registered
    // only for bars that exist.
    AddIoCommands();
}

void CMainFrame::AddIoCommands() {
    ControlContext* ctx = host_.Context();
    if (!ctx) return;
    // The limit is the same one IoPrompt uses to recognise an output number. A map of 200 entries
    // gets commands for places 0 to 127 only.
    const int outputs = std::min(static_cast<int>(ctx->outputMap.size()), kMaxIo);
    for (int n = 0; n < outputs; ++n) {
        const unsigned id = ID_OUTPUT_FIRST + static_cast<unsigned>(n);
        SetCommand(id, {[this, n] {
                            ControlContext* c = host_.Context();
                            const int index = ctl_output_map(c, n);
                            // The drawbar is not switched directly but through its own command, so
                            // both ways of working it behave alike. A negative index, a place with
                            // nothing mapped, does nothing.
                            if (index == kDrawbarIndex)
                                OnCommand(ID_DRAWBAR);
                            else if (index >= 0)
                                ctl_set_output(c, index, ctl_output_is_on(c, index) ? 0 : 1);
                        },
                        [this, n] {
                            ControlContext* c = host_.Context();
                            const int index = ctl_output_map(c, n);
                            // The drawbar command's own rule: an edition without one disables it.
                            if (index == kDrawbarIndex) {
                                const Command& drawbar = commands_[ID_DRAWBAR];
                                // A missing enabled function counts as permission, a missing run
                                // function as refusal.
                                return drawbar.run && (!drawbar.enabled || drawbar.enabled());
                            }
                            return index >= 0 && ctl_function_allowed(c, index);
                        },
                        [this, n] {
                            const ControlContext* c = host_.Context();
                            const int index = ctl_output_map(c, n);
                            if (index == kDrawbarIndex) return commands_[ID_DRAWBAR].checked();
                            return index >= 0 && ctl_output_is_on(c, index);
                        }});
    }
    const int inputs = std::min(static_cast<int>(ctx->inputMap.size()), kMaxIo);
    for (int n = 0; n < inputs; ++n) {
        // Display only: an input cannot be switched from the screen.
        SetCommand(io_bars::kFirstInputCommand + static_cast<unsigned>(n),
                   {[] {},
                    {},
                    [this, n] {
                        const ControlContext* c = host_.Context();
                        const int index = ctl_input_map(c, n);
                        return index >= 0 && ctl_input_on(c, index);
                    }});
    }
    auto toggle = [](QToolBar* bar) {
        // The command keeps the bare bar pointer, so a bar must not be deleted while its command
        // can still be called.
        return Command{[bar] { bar->setVisible(!bar->isVisible()); }, {}, [bar] { return bar->isVisible(); }};
    };
    if (outputsBar_) SetCommand(io_bars::kOutputBarId, toggle(outputsBar_));
    if (inputsBar_) SetCommand(io_bars::kInputBarId, toggle(inputsBar_));
    UpdateCommandStates();
}

QString CMainFrame::IoPrompt(unsigned request) const {
    // The top bit asks for the tool tip (the name alone).
    const bool tip = (request & 0x80000000u) != 0;
    const unsigned id = request & 0x7FFFFFFFu;
    const ControlContext* ctx = host_.Context();
    if (!ctx) return {};
    // Any number outside the output range is taken for an input, so callers must pass only output
    // or input numbers. With the top bit removed, 39005 is output place 5 and 39302 is input place
    // 2.
    const bool output = id >= ID_OUTPUT_FIRST && id < ID_OUTPUT_FIRST + kMaxIo;
    const int n = static_cast<int>(id - (output ? ID_OUTPUT_FIRST : io_bars::kFirstInputCommand));
    const int index = output ? ctl_output_map(ctx, n) : ctl_input_map(ctx, n);
    if (index < 0) return {};
    const std::string name = output ? ctl_output_name(ctx, index) : ctl_input_name(ctx, index);
    if (tip) return ui::qt_text(name);
    const bool on = output ? ctl_output_is_on(ctx, index) : ctl_input_on(ctx, index);
    const std::string state =
        output ? ctl_output_state_text(ctx, index, on ? 1 : 0) : ctl_input_state_text(ctx, index, on ? 1 : 0);
    return ui::qt_text(
        platform::format_message(shell::load_res_string(output ? IDS_OUTPUT_PROMPT : IDS_INPUT_PROMPT), {name, state}));
}
