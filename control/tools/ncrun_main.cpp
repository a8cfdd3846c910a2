// ncrun: runs an NC program headless on the simulation back-end, or with
// --controller on the back-end the machine configuration names.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/backends/networked/backend/sc_backend.h"
#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/backends/stepper/backend/pv_backend.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/parse/program_text.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/run/run_document.h"
#include "control/kernel/core/stop_codes.h"
#include "control/tools/ncrun_machine.h"
#include "control/tools/ncrun_options.h"
#include "control/tools/ncrun_trace.h"
#include "control/lathe/verify/turn_run_recording.h"
#include "control/verify/verify_session.h"
#include "control/tools/ncrun_lathe_layer.h"
#include "platform/profile/profile.h"
#include "platform/time/clock.h"
#include "platform/time/scaled_clock.h"

namespace {

constexpr int kExitNormal = 0;
constexpr int kExitStopped = 1;
constexpr int kExitUsage = 2;
// The sample mill of the source tree.
constexpr const char* kSampleMill = NCRUN_SOURCE_DIR "/data/+SimMill3/#SIM0001";

class FileDocument : public RunDocument {
public:
    explicit FileDocument(std::string path) : path_(std::move(path)) {}
    bool IsRunning() const override { return running_; }
    void SetRunning(bool running) override { running_ = running; }
    std::string PathName() const override { return path_; }
    void GotoLine(int32_t, int32_t) override {}

private:
    std::string path_;
    bool running_ = false;
};

int fail_usage(const std::string& message) {
    std::fprintf(stderr, "ncrun: %s\n%s", message.c_str(), ncrun_usage());
    return kExitUsage;
}

int fail_setup(const std::string& message) {
    std::fprintf(stderr, "ncrun: %s\n", message.c_str());
    return kExitUsage;
}

// The recorder of --record: the program's hooks and recorder without a player
// thread or pacing; the file stays when ncrun ends.
std::unique_ptr<verify::VerifySession> make_recording(const std::string& path) {
    verify::VerifySession::Options options;
    options.recordPath = path;
    options.playerThread = false;
    options.pacing = false;
    auto session = std::make_unique<verify::VerifySession>(options);
    session->Settings().playerType = verify::PLAYER_CENTERLINE;
    if (!session->Create(nullptr) || !session->Recorder()) return nullptr;
    session->Recorder()->KeepFile();
    if (!session->Recorder()->Start()) return nullptr;
    return session;
}

// The lathe's recorder opens its file once the run has begun: a file that
// cannot be made is refused before the run, as the mill's recording is.
bool recording_file_can_be_made(const std::string& path) {
    std::error_code ec;
    const bool existed = std::filesystem::exists(path, ec);
    std::FILE* file = std::fopen(path.c_str(), "ab");  // keeps what an existing file holds
    if (!file) return false;
    std::fclose(file);
    if (!existed) std::filesystem::remove(path, ec);
    return true;
}

bool finish_lathe_recording(lathe_verify::TurnRunRecording& recording, const std::string& path) {
    if (recording.Finish()) return true;
    std::fprintf(stderr, "ncrun: the recording %s could not be written (%s)\n", path.c_str(),
                 std::strerror(recording.WriteError()));
    return false;
}

// What the recorder holds goes into the file; a recording that lost a
// write (a full disk) is reported, whatever the run's outcome.
bool finish_recording(verify::VerifySession& session, const std::string& path) {
    if (session.Recorder()->Finish()) return true;
    std::fprintf(stderr, "ncrun: the recording %s could not be written (%s)\n", path.c_str(),
                 std::strerror(session.Recorder()->WriteError()));
    return false;
}

// Runs the document to its end; false when the run could not start.
bool run_to_end(ControlContext* ctx, FileDocument& document, bool estimate, bool controller = false) {
    if (estimate) {
        run_estimate(ctx, &document);
    } else {
        ctl_set_run_flags(ctx, RUN_VERIFY, controller ? 0 : 1);
        run_program(ctx, &document);
    }
    const bool started = ctx->HasRunFlags(RUN_RUNNING);
    run_wait_idle(ctx);
    return started;
}

// Where the tools are after a run: each station's tool, and the spindle's.
void print_tool_changer(ControlContext* ctx) {
    const CATC* changer = ctx->toolChanger;
    if (!changer || !changer->active || changer->stationCount <= 0) return;
    std::printf("Stations:");
    for (int i = 0; i < changer->stationCount; ++i) std::printf(" %d=T%d", i + 1, changer->GetStationTool(i));
    const int current = changer->GetCurrentStation();
    if (current >= 0 && current < changer->stationCount)
        std::printf("; spindle: station %d", current + 1);
    else
        std::printf("; spindle: no station");
    std::printf(", tool %d\n", ctx->currentTool.load());
}

// Nobody answers the operator's prompts when ncrun runs the machine (a
// manual tool change's "Insert Tool 2 now", M0): the run goes on as if
// Continue were pressed, with a warning naming the line and the prompt. A
// verify run goes on past them silently, as the program's verify does.
void acknowledge_operator_prompts(NcrunHost& host, ControlContext* ctx) {
    host.onPause = [&host, ctx](const std::string&) {
        const auto statuses = host.Statuses();
        const std::string prompt = statuses.empty() ? std::string() : statuses.back();
        if (prompt.empty())
            std::fprintf(stderr, "ncrun: warning: line %d waits for the operator; taken as answered\n", ctx->line + 1);
        else
            std::fprintf(stderr, "ncrun: warning: line %d asks the operator: \"%s\"; taken as answered\n",
                         ctx->line + 1, prompt.c_str());
    };
}

// The stop text comes last; a program error names its line and column first.
int report_stop(NcrunHost& host, bool started) {
    const RunOutcome outcome = run_last_outcome();
    if (!started && outcome.stopCode == STOP_NONE) {
        const auto messages = host.ProgramMessages();
        std::printf("%s\n", messages.empty() ? "The run could not start." : messages.back().c_str());
        return kExitStopped;
    }
    if (stop_code_is_program_error(outcome.stopCode))
        std::printf("Error at line %d, column %d\n", outcome.line + 1, outcome.column);
    std::printf("%s\n", outcome.text.c_str());
    return outcome.stopCode == STOP_NORMAL ? kExitNormal : kExitStopped;
}

int run(const NcrunOptions& options) {
    // The run's clock outlives the machine: its threads end on the time they
    // ran on, which must not go back under them.
    std::optional<platform::ManualClock> clock;
    std::optional<platform::ScaledClock> fastClock;
    std::optional<platform::ScopedClock> useClock;
    NcrunMachine machine;
    std::string error;
    const std::string folder = options.configFolder.empty() ? std::string(kSampleMill) : options.configFolder;
    // The start-up reads thousands of settings from a few files: each file
    // is looked at once instead of once per setting.
    std::optional<platform::ProfileReadBatch> startUpReads(std::in_place);
    if (!machine.Prepare(folder, options.controller, error)) return fail_setup(error);
    const int controllerType = machine.ControllerType();
    // Nothing of a simulated run waits for real time: dwells, pauses and the
    // run thread's naps pass at once. A card runs in real time, or --speed
    // times faster when it is simulated (in ncrun, or started with --speed).
    if (controllerType == CONTROLLER_SIMULATION) {
        clock.emplace(platform::now_ms(), true);
        useClock.emplace(*clock);
    } else if (options.speed != 1.0) {
        fastClock.emplace(options.speed);
        useClock.emplace(*fastClock);
    }
    if (!machine.Start(controllerType, error)) {
        // The lathe is refused before any card is asked: the card's hint would mislead.
        if (controllerType == CONTROLLER_NEXTMOVE && ncrun_machine_is_lathe())
            error = "the lathe configuration in \"" + folder +
                    "\" names a NextMove card, which the lathe edition does not drive";
        return fail_setup(error);
    }
    startUpReads.reset();
    ControlContext* ctx = machine.Context();
    ProgramText* text = program_text_create();
    if (!text || !program_text_open_file(text, options.program, error)) {
        program_text_free(text);
        return fail_usage(error.empty() ? "no memory for the program" : error);
    }
    ctx->program = text;
    ctl_set_run_flags(ctx, RUN_SUBPROGRAMS, 1);
    NcrunHost host(stdout, options.trace, ctx->axisCount);
    host.SetReadBack(controllerType != CONTROLLER_SIMULATION);
    host.SetMoves(options.moves);
    std::unique_ptr<verify::VerifySession> recording;
    std::unique_ptr<lathe_verify::TurnRunRecording> latheRecording;
    std::unique_ptr<NcrunRecorder> recorder;
    // A recording that cannot be made ends ncrun before the run: the
    // program goes back first, as at the run's end.
    const auto refuse_recording = [&] {
        ctx->program = nullptr;
        program_text_free(text);
        return fail_setup("cannot create the recording " + options.recordFile);
    };
    if (!options.recordFile.empty() && ncrun_machine_is_lathe()) {
        if (!recording_file_can_be_made(options.recordFile)) return refuse_recording();
        latheRecording = std::make_unique<lathe_verify::TurnRunRecording>(options.recordFile);
        latheRecording->toolOutline = ncrun_lathe_tool_outline;
        recorder = std::make_unique<NcrunRecorderOf<lathe_verify::TurnRunRecording>>(*latheRecording);
    } else if (!options.recordFile.empty()) {
        recording = make_recording(options.recordFile);
        if (!recording) return refuse_recording();
        recorder = std::make_unique<NcrunRecorderOf<verify::VerifySession>>(*recording);
    }
    host.SetRecorder(recorder.get(), ctx);
    if (options.controller) acknowledge_operator_prompts(host, ctx);
    run_set_host(&host);
    FileDocument document(options.program);
    bool started = true;
    if (options.controller) ctl_set_homed(ctx, 1);  // taken as homed: the run starts where the machine stands
    // A verify run records its trace through the verify sink. A run on the
    // controller that records goes through the sink too: the hooks go in once
    // the run has set up its handlers. One that only traces hooks in here.
    const bool traceController = options.controller && options.trace;
    const bool recordController = options.controller && recorder;
    if (recordController)
        ctl_set_run_flags(ctx, RUN_VERIFY_WHILE_RUNNING, 1);
    else if (traceController)
        host.InstallRecordingHooks(ctx);
    // Read back from a card, a line's position is taken at rest: one command
    // at a time goes to the controller.
    if (traceController && controllerType != CONTROLLER_SIMULATION) ctx->sendWindow = ctx->maxMovesBuffered = 1;
    // An estimate beside --controller or --trace comes after the run itself.
    if (options.trace || options.controller || !options.estimate)
        started = run_to_end(ctx, document, false, options.controller);
    if (traceController && !recordController) host.FinishRecording(ctx);
    if (options.controller) print_tool_changer(ctx);
    const bool traceStoppedNormally = run_last_outcome().stopCode == STOP_NORMAL;
    if (options.estimate && started && (traceStoppedNormally || !options.trace)) {
        started = run_to_end(ctx, document, true);
        const std::string estimate = run_last_estimate();
        if (run_last_outcome().stopCode == STOP_NORMAL && !estimate.empty()) std::printf("%s\n", estimate.c_str());
    }
    int status = report_stop(host, started);
    if (recording && !finish_recording(*recording, options.recordFile)) status = kExitStopped;
    if (latheRecording && !finish_lathe_recording(*latheRecording, options.recordFile)) status = kExitStopped;
    host.SetRecorder(nullptr, ctx);
    recorder.reset();
    recording.reset();
    latheRecording.reset();
    std::fflush(stdout);
    run_set_host(nullptr);
    ctx->program = nullptr;
    program_text_free(text);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = parse_ncrun_options(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) return fail_usage(error);
    nextmove::nm_register_backend();
    stepper::pv_register_backend();
    networked::sc_register_backend();
    install_ncrun_lathe_layer();
    return run(*options);
}
