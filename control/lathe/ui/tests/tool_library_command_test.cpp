// The lathe edition's Tool Library command on a started simulated lathe:
// the server runs a scripted set-up dialog in place of the window, so that
// what the command does with the operator's answer is seen on the machine.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Turnkit/setup_dialog.h"
#include "Turnkit/ui/server_exports.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/tests/control_test_support.h"
#include "control/lathe/lathe_tool_access.h"
#include "control/lathe/tests/failing_library.h"
#include "control/lathe/tool_library_client.h"
#include "control/lathe/ui/lathe_tool_library_command.h"
#include "control/services/testing/recording_presenter.h"

namespace lathe {
namespace {

// Z is axis 0 and X axis 1, the order in which the position checks below have to be read.
constexpr const char* kTwoAxisLathe =
    "[Settings]\n"
    "NumAxes=2\nRapidFeed=80\nMaxFeed=50\nInit=1\nFlags=0\n"
    "[Axis0]\nID=Z\nStroke=10\nSoftLimNeg=-10\nSoftLimPos=0\n"
    "[Axis1]\nID=X\nStroke=5\nSoftLimNeg=-5\nSoftLimPos=0\n";

// Tool 3 carries the offsets Z -1.25 and X 0.5 that the position test expects back, and it is the
// tool that the other tests make current.
constexpr const char* kLibraryText =
    "[Tool00]\nType=1\nDesc=Reference\nStation=1\nRadius=0.01\nAngle=55\n"
    "[Tool03]\nType=2\nDesc=Rougher\nStation=3\nRadius=0.01\nAngle=60\nExtra1=60\nOffsetZ=-1.25\nOffsetX=0.5\n";

// What the scripted dialog does with the request; returns the operator's answer.
using DialogScript = std::function<bool(turnkit::SetupRequest&, std::int16_t*)>;
// The factory is a plain function without arguments, so the dialog it makes can reach a test's
// script only through this shared object. A test sets it before running the command; calling an
// empty std::function would throw std::bad_function_call.
DialogScript& script() {
    static DialogScript s;
    return s;
}

class ScriptedDialog : public turnkit::SetupDialog {
public:
    bool run(turnkit::SetupRequest& request, std::int16_t* selected) override { return script()(request, selected); }
};

std::unique_ptr<turnkit::SetupDialog> make_scripted() { return std::make_unique<ScriptedDialog>(); }

// A turret that counts the checks of its station table.
class CountingChanger : public CATC {
public:
    CountingChanger() {
        active = true;
        stationCount = 8;
    }
    // Returns 1 whatever the stations hold, so that only the number of calls matters to the test.
    int ValidateStations() override {
        ++validations;
        return 1;
    }
    int validations = 0;
};

class LatheToolLibraryCommand : public control_test::ControllerFixture {
protected:
    // The order matters: the base set-up and Start come before anything is installed on the
    // machine, and the library has read its tools before the kernel services are given access to
    // it. The scripted factory replaces the real dialog last.
    void SetUp() override {
        ControllerFixture::SetUp();
        Start(kTwoAxisLathe);
        library = std::make_shared<CTToolLibrary>();
        ASSERT_FALSE(library->IsEmpty()) << "the lathe tool library server is not registered";
        folder.write("Tools.INI", kLibraryText);
        ASSERT_TRUE(library->ReadLibrary(folder.file("Tools.INI")));
        install_lathe_tool_access(kernel_services(), library);
        turnkit_ui::install_setup_factory(&make_scripted);
    }
    // Scripts capture locals of the test body by reference, so the script is dropped here, before
    // a later test could call it with those locals gone. The factory is reset as well, and both
    // happen before the base class tears the controller down.
    void TearDown() override {
        turnkit_ui::install_setup_factory(nullptr);
        script() = nullptr;
        ControllerFixture::TearDown();
    }
    int CurrentTool() { return ctl_live_status(ctx).currentTool; }

    std::shared_ptr<CTToolLibrary> library;
    shell::testing::RecordingPresenter presenter;
};

TEST_F(LatheToolLibraryCommand, OpensOnToolZeroAtTheCurrentPosition) {
    turnkit::SetupRequest seen;
    // The request is copied out because it is checked after the command has returned. Answering
    // false acts as Cancel, hence the 0 from the command.
    script() = [&](turnkit::SetupRequest& request, std::int16_t*) {
        seen = request;
        return false;
    };
    // Tool 3 is current while the dialog opens on tool 0, so the two cannot be confused. Its
    // offsets alone make up the expected tip: 0 - 1.25 = -1.25 in Z and 0 + 0.5 = 0.5 in X.
    ctl_set_current_tool(ctx, 3);
    EXPECT_EQ(run_lathe_tool_library(nullptr, ctx, *library), 0);
    EXPECT_EQ(seen.initial_tool, 0);
    EXPECT_TRUE(seen.use_position);
    // The tool tip: machine position less the shift, plus tool 3's offsets.
    EXPECT_NEAR(seen.pos_z, -1.25, 1e-9);
    EXPECT_NEAR(seen.pos_x, 0.5, 1e-9);
    EXPECT_EQ(CurrentTool(), 3);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(LatheToolLibraryCommand, ConfirmedChangesReachTheMachine) {
    struct Case {
        const char* what;
        bool confirm;
        bool undefineCurrent;
        bool manualChanger;
        int expectedTool;
        std::size_t messages;
        int validations;
    };
    const Case cases[] = {
        {"cancel keeps everything", false, true, false, 3, 0, 0},
        {"confirm keeps a valid current tool", true, false, false, 3, 0, 1},
        {"confirm drops an undefined current tool", true, true, false, 0, 1, 1},
        {"a manual-change holder has no stations to check", true, false, true, 3, 0, 0},
    };
    // The changer lives on this test's stack, so the installed one is remembered and put back at
    // the end; otherwise the context would keep a pointer to a destroyed object during tear-down.
    CountingChanger changer;
    CATC* const installed = ctx->toolChanger;
    ctx->toolChanger = &changer;
    for (const Case& c : cases) {
        // Each case reads the file again, since the third one leaves tool 3 undefined in the
        // library.
        ASSERT_TRUE(library->ReadLibrary(folder.file("Tools.INI")));
        ctl_set_current_tool(ctx, 3);
        presenter.shown.clear();
        changer.validations = 0;
        changer.manualChange = c.manualChanger ? 1 : 0;
        script() = [&](turnkit::SetupRequest& request, std::int16_t* selected) {
            // The tool is undefined in the request's working set only. In the first case the
            // operator cancels, and tool 3 must still be valid on the machine afterwards.
            if (c.undefineCurrent) {
                std::shared_ptr<platform::com::IDispatch> tool;
                request.working->GetTool(3, &tool);
                platform::com::query<turnkit::ITTool>(tool)->UndefineTool();
            }
            *selected = 3;
            return c.confirm;
        };
        int resets = 0;
        EXPECT_EQ(run_lathe_tool_library(nullptr, ctx, *library, [&] { ++resets; }), c.confirm ? 1 : 0) << c.what;
        EXPECT_EQ(CurrentTool(), c.expectedTool) << c.what;
        // Tool 3 becomes invalid only in the third case, where the dialog is confirmed and the
        // tool undefined; there the current tool falls back to 0 and one message is shown.
        EXPECT_EQ(ctl_tool_valid(ctx, 3), !(c.confirm && c.undefineCurrent)) << c.what;
        EXPECT_EQ(presenter.shown.size(), c.messages) << c.what;
        EXPECT_EQ(changer.validations, c.validations) << c.what;
        EXPECT_EQ(resets, 1) << c.what << ": the 3D machine takes its tools again, Cancel included";
    }
    ctx->toolChanger = installed;
}

TEST_F(LatheToolLibraryCommand, AServerFaultIsReportedAndTheCommandEnds) {
    // A separate client wraps the failing server, so the fixture's own library keeps its tools and
    // tool 3 can stay current.
    CTToolLibrary broken(std::make_shared<testing::FailingLibrary>());
    ctl_set_current_tool(ctx, 3);
    int resets = 0;
    EXPECT_EQ(run_lathe_tool_library(nullptr, ctx, broken, [&] { ++resets; }), 0);
    // The callback runs once even when the server fails, just as it does after Cancel.
    EXPECT_EQ(resets, 1);
    ASSERT_EQ(presenter.shown.size(), 1u);
    // rfind with position 0 matches only at the start of the text, so a result of 0 means that the
    // message begins with this sentence; whatever follows it is left open.
    EXPECT_EQ(presenter.shown[0].text.rfind("The tool library reported a fault:", 0), 0u) << presenter.shown[0].text;
    EXPECT_EQ(CurrentTool(), 3);
}

}  // namespace
}  // namespace lathe
