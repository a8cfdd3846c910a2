// Dialog 5104 of the table-mount changer: the cover's radios open showing
// input 112 and switch output 112 through the back-end.
#include <gtest/gtest.h>

#include <QRadioButton>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/controller_ops.h"
#include "control/tooling/ui/dlg_operate_tm_atc.h"

namespace {

// The same number 112 is used for the cover's output and for its input, which are separate images
// in the context.
constexpr int kOpen = 1367, kClose = 1368, kCover = 112;

// Changes the output image and reports success, but leaves the inputs alone, so a switched cover
// never shows on input 112 by itself.
int switch_output(ControlContext* ctx, int n, int on) {
    ctx->outputs.Set(n, on != 0);
    return 1;
}

class OperateTableCover : public ::testing::Test {
protected:
    void SetUp() override {
        ops.ops_set_output = switch_output;
        ctx.ops = &ops;
        // Marks the output as present on this machine; the second test clears it to have the
        // switch refused.
        ctx.validOutputs.Set(kCover, true);
    }
    std::string Shown(CDlgOperateTMATC& dialog) {
        const bool open = dialog.Radio(kOpen)->isChecked(), closed = dialog.Radio(kClose)->isChecked();
        // Two radios in the same state get a text of their own, so a broken pair cannot pass for
        // open or closed.
        return open == closed ? "both or neither" : open ? "open" : "closed";
    }
    ControllerOps ops{};
    ControlContext ctx;
};

struct Start {
    bool output, input;
    const char* shown;
};

TEST_F(OperateTableCover, OpensShowingTheCoverInputNotTheOutput) {
    // The first two cases carry the proof, since output and input disagree there and the input
    // must win. The other two check that agreement is shown as it is.
    for (const Start s : {Start{true, false, "closed"}, Start{false, true, "open"}, Start{true, true, "open"},
                          Start{false, false, "closed"}}) {
        ctx.outputs.Set(kCover, s.output);
        ctx.inputs.Set(kCover, s.input);
        CDlgOperateTMATC dialog(&ctx);
        dialog.show();
        EXPECT_EQ(Shown(dialog), s.shown) << "output " << s.output << " input " << s.input;
    }
}

TEST_F(OperateTableCover, TheRadiosSwitchTheCoverAndFollowARefusal) {
    CDlgOperateTMATC dialog(&ctx);
    dialog.show();
    dialog.Radio(kOpen)->click();
    EXPECT_TRUE(ctx.outputs.Test(kCover));
    // Input 112 is still off here, so after a click the radios follow the switching, not the input
    // they were opened with.
    EXPECT_EQ(Shown(dialog), "open");
    dialog.Radio(kClose)->click();
    EXPECT_FALSE(ctx.outputs.Test(kCover));
    EXPECT_EQ(Shown(dialog), "closed");

    // A machine without the cover output: the switch is refused, the
    // radios keep showing the cover closed.
    ctx.validOutputs.Set(kCover, false);
    dialog.Radio(kOpen)->click();
    EXPECT_FALSE(ctx.outputs.Test(kCover));
    EXPECT_EQ(Shown(dialog), "closed");
}

}  // namespace
