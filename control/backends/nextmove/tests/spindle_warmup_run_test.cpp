// A program that starts a cold high-speed spindle: the run waits for the
// operator's answer, asked on the user-interface thread.
#include "control/backends/nextmove/device/nm_spindle_xt.h"
#include "control/backends/nextmove/tests/nm_run_fixture.h"
#include "control/kernel/core/kernel_services.h"

namespace nextmove::testing {
namespace {

using UiCall = void (*)(uintptr_t);

// The operator's answer to the warm-up question.
class Answering : public shell::MessagePresenter {
public:
    int show(const std::string& text, unsigned, unsigned) override {
        if (text.find("must be warmed") == std::string::npos) return shell::IDNO;
        ++asked;
        return answer;
    }
    int answer = shell::IDNO;
    std::atomic<int> asked{0};
};

class WarmupRun : public NmRun {
protected:
    void SetUp() override {
        NmRun::SetUp();
        shell::set_message_presenter(&answering_);
        saved_ = kernel_services();
        // The user-interface thread of the test: a thread of its own.
        kernel_services().postMainWindow = [](uint32_t message, uintptr_t w, intptr_t l) {
            if (message == 1272 && l) std::thread([w, l] { reinterpret_cast<UiCall>(l)(w); }).detach();
        };
    }
    void TearDown() override {
        NmRun::TearDown();
        kernel_services() = saved_;
    }
    Answering answering_;
    KernelServices saved_;
};

TEST_F(WarmupRun, ColdSpindleStartAsksTheOperator) {
    struct Case {
        const char* name;
        int answer;
        int stopCode;
    };
    const Case cases[] = {
        {"continue speed limited", shell::IDNO, STOP_NORMAL},
        {"cancel", shell::IDCANCEL, STOP_OPERATOR},
    };
    Start("[Spindle]\nTechnology=2\nMinWarmingSpeed=3000\nMaxSafeColdSpeed=2000\n");
    CNM* device = nm_device(ctx_);
    ASSERT_NE(dynamic_cast<CXT45KSpindle*>(device->Spindle()), nullptr);
    for (const Case& c : cases) {
        device->SetStatusBit(CXT45KSpindle::BIT_HANDLED, false);
        answering_.answer = c.answer;
        answering_.asked = 0;
        const RunOutcome out = Run("G90 G20\nM3 S4000\nG0 X0.5\nM5\nM2\n");
        EXPECT_EQ(out.stopCode, c.stopCode) << c.name << ": " << out.text;
        EXPECT_EQ(answering_.asked.load(), 1) << c.name;
    }
    // Once the operator chose, the next start does not ask again.
    answering_.answer = shell::IDNO;
    answering_.asked = 0;
    device->SetStatusBit(CXT45KSpindle::BIT_HANDLED, true);
    EXPECT_EQ(Run("G90 G20\nM3 S4000\nM5\nM2\n").stopCode, STOP_NORMAL);
    EXPECT_EQ(answering_.asked.load(), 0);
}

}  // namespace
}  // namespace nextmove::testing
