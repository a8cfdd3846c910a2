#pragma once
// ncrun's run host: headless, and, when tracing, the recorder of a verify
// run. The recording hook sits on the program-line command: when the next
// line starts, every command of the line before has finished, so the target
// of the last finished move is where that line left the machine.

#include <cstdio>
#include <string>

#include "control/kernel/core/control_context.h"
#include "control/kernel/run/headless_run_host.h"

// What records the runs: the mill's verification session, or the lathe's
// turning verification engine.
class NcrunRecorder {
public:
    virtual ~NcrunRecorder() = default;
    virtual void InstallRecordingHooks(ControlContext* ctx) = 0;
    virtual void RemoveRecordingHooks(ControlContext* ctx) = 0;
    virtual bool HooksInstalled() const = 0;
};

template <class Recorder>
class NcrunRecorderOf : public NcrunRecorder {
public:
    explicit NcrunRecorderOf(Recorder& recorder) : recorder_(recorder) {}
    void InstallRecordingHooks(ControlContext* ctx) override { recorder_.InstallRecordingHooks(ctx); }
    void RemoveRecordingHooks(ControlContext* ctx) override { recorder_.RemoveRecordingHooks(ctx); }
    bool HooksInstalled() const override { return recorder_.HooksInstalled(); }

private:
    Recorder& recorder_;
};

class NcrunHost : public HeadlessRunHost {
public:
    // `axes`: the machine's axis count (a verify run works with three).
    NcrunHost(std::FILE* out, bool trace, int axes) : out_(out), trace_(trace), axes_(axes) {}

    void InstallRecordingHooks(ControlContext* ctx) override;
    void FinishRecording(ControlContext* ctx) override;
    // A run-time estimate is recorded too: it begins and ends with its
    // progress window.
    void ProgressBegin(const std::string& text, bool showNow) override;
    void ProgressEnd() override;

    // Records the runs through `recorder` (null: no recording).
    void SetRecorder(NcrunRecorder* recorder, ControlContext* ctx) {
        recorder_ = recorder;
        ctx_ = ctx;
    }

    // Trace the positions read back from the controller instead of the
    // targets (a hardware back-end).
    void SetReadBack(bool on) { readBack_ = on; }

    // Called when a program line starts (and at the end of the run).
    void LineEnded(ControlContext* ctx);
    void LineStarted(int32_t line) { line_ = line; }
    // Prints every move as it starts (see --moves).
    void SetMoves(bool on) { moves_ = on; }
    void MoveStarted(const CommandBlock* block);

private:
    std::string Position(const ControlContext* ctx) const;

    std::FILE* out_;
    bool trace_;
    bool readBack_ = false;
    bool moves_ = false;
    AxisValues movedTo_{};
    int axes_;
    int32_t line_ = -1;
    std::string lastPosition_;
    bool recording_ = false;
    NcrunRecorder* recorder_ = nullptr;
    ControlContext* ctx_ = nullptr;
};
