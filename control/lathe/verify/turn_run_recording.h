#pragma once
// A lathe's run recorded without a window (ncrun --record): the recorder
// on a file, the recording hooks for the run and the tool outlines, with no
// player or replay to wait for. Plain C++, no Qt.

#include <functional>
#include <string>
#include <vector>

#include "control/lathe/verify/turn_hooks.h"
#include "control/lathe/verify/turn_recorder.h"

namespace lathe_verify {

class TurnRunRecording : public TurnHookTarget {
public:
    explicit TurnRunRecording(std::string path);
    ~TurnRunRecording() override;

    // The tool outline points of the lathe tool library.
    std::function<std::vector<double>(int tool)> toolOutline;

    void InstallRecordingHooks(ControlContext* ctx);
    void RemoveRecordingHooks(ControlContext* ctx);
    bool HooksInstalled() const { return installed_; }
    // Writes what is buffered and keeps the file; false when a write failed.
    bool Finish();
    int WriteError() { return recorder_.Store().WriteError(); }

    CTurnVerifyRecorder* Recorder() const override { return const_cast<CTurnVerifyRecorder*>(&recorder_); }
    void RecordCurrentTool(ControlContext* ctx) override { record_turn_tool(ctx, recorder_, toolOutline); }
    void WakeReplay(bool, ControlContext*) override {}
    void WaitForReplayIdle(ControlContext*) override {}

private:
    std::string path_;
    CTurnVerifyRecorder recorder_;
    double initToolPos_[2];
    double saved_[2] = {0, 0};
    bool installed_ = false;
};

}  // namespace lathe_verify
