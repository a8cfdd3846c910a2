#pragma once
// A changer kind named by its "ATCType" on the simulated mill over the real
// engine, with its configuration file, tools 1-4 in stations 1-4 and the
// operator's message boxes recorded.

#include <string>
#include <vector>

#include "control/services/common/message_box.h"
#include "control/tooling/tests/atc_test_support.h"

namespace atc_test {

class RecordingPresenter : public shell::MessagePresenter {
public:
    int show(const std::string& text, unsigned type, unsigned) override {
        texts.push_back(text);
        return (type & 0xf) == shell::MB_YESNO ? answer : shell::IDOK;
    }
    std::vector<std::string> texts;
    int answer = shell::IDNO;
};

class KindFixture : public ChangerFixture {
protected:
    void SetUp() override {
        ChangerFixture::SetUp();
        shell::set_message_presenter(&presenter);
        kernel_services().messageBox = [this](const std::string& text, bool) { presenter.texts.push_back(text); };
    }
    void TearDown() override {
        shell::set_message_presenter(nullptr);
        ChangerFixture::TearDown();
    }

    // The changer of `type` with `file` as its configuration file.
    void StartKind(const std::string& type, const std::string& file) {
        folder.write("ATC.CFG", file);
        StartMill("Capabilities=67\nEnableATC=1\nATCType=" + type + "\n");
        changer = ctx->toolChanger;
        ctl_set_run_flags(ctx, RUN_HOMED, 1);
    }
    // Tools 1-4 in their stations, `inSpindle` (0 none) taken out of its own.
    void LoadTools(int inSpindle) {
        for (int i = 0; i < 4; ++i) changer->SetStationTool(i, i + 1);
        changer->SetCurrentStation(inSpindle ? inSpindle - 1 : ATC_STATION_NONE);
        ctx->currentTool = inSpindle;
    }
    uint8_t RunChange(const std::vector<std::string>& program) {
        ctl_clear_tool_change_gate(ctx);
        changer->OnBeginRun(ctx);
        return RunLines(program);
    }

    RecordingPresenter presenter;
    CATC* changer = nullptr;
};

}  // namespace atc_test
