// What each edition's networked handler set-up puts in the context's tables:
// the lathe changes tools by hand as the card back-ends do and sends thread
// cycles to the controller; the mill keeps the kernel's own for both.
#include <gtest/gtest.h>

#include "control/backends/networked/backend/sc_backend.h"
#include "control/backends/shared/manual_tool_change.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/exec_services.h"

namespace networked {
namespace {

class HandlerSetUp : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        exec_install_services();
        kernel_services().latheDialect = GetParam();
        defaults = kernel_services().exec.handlerTableCopy();
        defaultTransforms = kernel_services().exec.transformTableCopy();
        sc_install_handlers(&ctx);
    }
    void TearDown() override {
        kernel_services().latheDialect = false;
        delete[] ctx.handlers;  // the context leaves its tables to its owner
        delete[] ctx.transforms;
        delete[] defaults;
        delete[] defaultTransforms;
    }

    ControlContext ctx;
    CommandHandler* defaults = nullptr;
    TransformHandler* defaultTransforms = nullptr;
};

TEST_P(HandlerSetUp, ToolChangeAndCycleByEdition) {
    const bool lathe = GetParam();
    ASSERT_NE(ctx.handlers, nullptr);
    if (lathe) {
        EXPECT_EQ(ctx.handlers[CMD_TOOL_CHANGE], &hw_manual_tool_change);
        EXPECT_NE(ctx.transforms[CMD_CANNED_CYCLE], defaultTransforms[CMD_CANNED_CYCLE]);
    } else {
        EXPECT_EQ(ctx.handlers[CMD_TOOL_CHANGE], defaults[CMD_TOOL_CHANGE]);
        EXPECT_EQ(ctx.transforms[CMD_CANNED_CYCLE], defaultTransforms[CMD_CANNED_CYCLE]);
    }
    EXPECT_NE(ctx.handlers[CMD_RAPID], defaults[CMD_RAPID]) << "moves go to the controller in both";
}

INSTANTIATE_TEST_SUITE_P(Editions, HandlerSetUp, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Lathe" : "Mill"; });

}  // namespace
}  // namespace networked
