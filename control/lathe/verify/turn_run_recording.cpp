/*
 * Records one run by joining a recorder to the control's hooks. Installing starts the file and
 * records the current tool, removing ends the hooking, and Finish completes the file.
 */
#include "control/lathe/verify/turn_run_recording.h"

#include "control/kernel/core/control_context.h"
#include "control/lathe/verify/turn_setup.h"
#include "platform/log/logger.h"

namespace lathe_verify {

// path_ is declared before recorder_, so it takes its copy before the string is moved away.
TurnRunRecording::TurnRunRecording(std::string path) : path_(path), recorder_(std::move(path), true) {
    const TurnVerifySetup defaults;
    initToolPos_[0] = defaults.initToolPos[0];
    initToolPos_[1] = defaults.initToolPos[1];
}

TurnRunRecording::~TurnRunRecording() { RemoveRecordingHooks(nullptr); }

void TurnRunRecording::InstallRecordingHooks(ControlContext* ctx) {
    if (!ctx || installed_) return;
    install_turn_hooks(ctx, this);
    installed_ = true;
    // A failed start is only logged: the hooks stay installed, and the recorder's writes then
    // return 0.
    if (!start_turn_recording(ctx, recorder_, initToolPos_, saved_))
        platform::log_printf(platform::LOG_ERROR, "Verify: the record file %s cannot be created", path_.c_str());
    RecordCurrentTool(ctx);
}

void TurnRunRecording::RemoveRecordingHooks(ControlContext* ctx) {
    if (!installed_) return;
    remove_turn_hooks(ctx);
    // Without a context, as from the destructor, the run flags cannot be asked and initToolPos_
    // stays as it is.
    if (ctx && !ctx->HasRunFlags(RUN_VERIFY)) {
        initToolPos_[0] = saved_[0];
        initToolPos_[1] = saved_[1];
    }
    recorder_.SetModeFlags(0);
    installed_ = false;
}

bool TurnRunRecording::Finish() {
    recorder_.Store().KeepFile();
    return recorder_.Store().Finish() != 0;
}

}  // namespace lathe_verify
