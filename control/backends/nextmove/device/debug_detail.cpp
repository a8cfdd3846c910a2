// "DebugDetail.txt": what the device knew when a run stopped, appended for
// the service engineer.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "control/backends/nextmove/device/cnm.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/settings_service.h"
#include "platform/files/writable.h"
#include "platform/log/printf_format.h"

namespace nextmove {

namespace {

constexpr const char* kFrame = "+++++++++++++++++++++++++++++++++++++++++";
constexpr const char* kEntryFrame = "  +++++++++++++++++++++++++++++++++";

// Beside the program, or in the user's data folder when the program folder
// is not writable.
std::string debug_detail_path() {
    // The file name is appended without a separator, so both folder settings have to end in one.
    const MachineFolders folders = app_settings().Folders();
    std::string folder = folders.programFolder;
    if (folder.empty() || !platform::folder_writable(folder)) folder = folders.dataFolder;
    return folder + "DebugDetail.txt";
}

// Borrows the open file and adds the line end to each text. It does not close the file;
// DumpDebugDetail does that after its last line.
class Lines {
public:
    explicit Lines(std::FILE* file) : file_(file) {}
    // The argument types are deduced from args alone. type_identity_t keeps the format out of the
    // deduction, so a plain literal can convert to the PrintfFormat for just those types.
    template <typename... Args>
    void put(platform::PrintfFormat<std::type_identity_t<Args>...> format, const Args&... args) {
        const std::string text = platform::format_printf<Args...>(format, args...);
        std::fputs(text.c_str(), file_);
        std::fputc('\n', file_);
    }

private:
    std::FILE* file_;
};

}  // namespace

// Writes the program's progress first, then the card's state under cardLock_, then the waiting
// queue under queueLock_. If the file cannot be opened the dump is dropped without a message.
void CNM::DumpDebugDetail() {
    // Append mode keeps the earlier incidents; the frame line and time stamp below separate one
    // from the next.
    std::FILE* file = std::fopen(debug_detail_path().c_str(), "a");
    if (!file) return;
    Lines out(file);
    char stamp[64] = {};
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof(stamp), "%x %X %p", std::localtime(&now));
    out.put(kFrame);
    out.put("Incident @ %s", std::string(stamp));
    // The device may have no context; the progress lines are then still written, with 0 as their
    // value.
    const ControlContext* ctx = context_;
    out.put("CurBlock:           %ld", static_cast<long>(ctx ? ctx->line.load() : 0));
    out.put("CurMovesBuffered:   %ld", static_cast<long>(ctx ? ctx->movesSent : 0));
    out.put("CurMovesQueued:     %ld", static_cast<long>(ctx ? ctx->nodesSent : 0));
    // Each pointer on the way to the block is tested in turn, so a stop between two blocks prints
    // 0.
    out.put("CurMoveType:        %ld",
            static_cast<long>(ctx && ctx->current && ctx->current->block ? ctx->current->block->type : 0));
    {
        // This lock covers the flags as well as the card calls, and its scope ends before
        // queueLock_ is taken, so the function does not hold both at once. Keep it that way unless
        // the lock order used elsewhere is known to allow nesting.
        std::lock_guard card(cardLock_);
        out.put("QueuesSwapped:      %ld", static_cast<long>(queuesSwapped_));
        out.put("PauseStatus:        %ld", static_cast<long>(pauseStatus_));
        out.put("PauseRequested:     %ld", static_cast<long>(pauseRequested_));
        out.put("SnglStepPauseReq:   %ld", static_cast<long>(snglStepPauseReq_));
        out.put("FeedHoldRequested:  %ld", static_cast<long>(feedHoldRequested_));
        out.put("ResumeFromPOrF:     %ld", static_cast<long>(resumeFromPOrF_));
        out.put("PausedWithCommand:  %ld", static_cast<long>(pausedWithCommand_));
        out.put("LastSent MoveID:    %ld", static_cast<long>(lastSentId_));
        out.put("Completed:          %ld", static_cast<long>(completed_));
        out.put("InFeedHold:         %ld", static_cast<long>(inFeedHold_));
        out.put("BufferSpace:        %ld", static_cast<long>(bufferSpace_));
        out.put("FROFactor:          %g", froFactor_.load());
        out.put("JogFactor:          %g", jogFactor_.load());
        out.put("GoPending:          %ld", static_cast<long>(goPending_));
        out.put("CompTables:         %ld", static_cast<long>(compTables_));
        for (int c = 0; c < 4; ++c) {
            int32_t id = -1;
            // A failed call puts the id back to -1, so the line shows -1 and not whatever the call
            // left behind.
            if (wrapper_.GetMoveBufferID(c, &id) != 0) id = -1;
            out.put("MoveBufferID(%d):    %ld", c, static_cast<long>(id));
        }
        // The same word that NMHostAccess::digital_input_word returns.
        uint32_t inputs = 0;
        wrapper_.ReadDpr(280, &inputs);
        out.put("InputState:         0x%08lx", static_cast<unsigned long>(inputs));
        for (int i = 0; i < motionAxes_ && i < kCardAxes; ++i) {
            // The loop counts logical axes and the labels print that number, while the card is
            // asked with the mapped one. When comparing with card tools, translate through
            // CardAxis.
            const int c = CardAxis(i);
            int32_t value = 0;
            double position = 0.0;
            // The three integer reads share one variable, so each line is printed only when its
            // own call returned 0. A line absent from the dump means that read failed, not that
            // the value was zero.
            if (wrapper_.GetAxisError(c, &value) == 0) out.put("Axis%d Err:          %ld", i, static_cast<long>(value));
            if (wrapper_.GetAxisMode(c, &value) == 0) out.put("Axis%d Mode:         %ld", i, static_cast<long>(value));
            if (wrapper_.GetAxisStatus(c, &value) == 0)
                out.put("Axis%d Status:       %ld", i, static_cast<long>(value));
            if (wrapper_.GetPosition(c, &position) == 0) out.put("Axis%d Pos:          %.8lf", i, position);
        }
    }
    // Held to the end of the function, so code that takes the same lock cannot move entries while
    // the loop walks them.
    std::lock_guard queue(queueLock_);
    out.put("RT Queue Depth:     %ld", static_cast<long>(mainQueue_.count));
    for (int i = 0; i < mainQueue_.count; ++i) {
        const NMQueueEntry& e = mainQueue_.At(i);
        out.put(kEntryFrame);
        out.put("  Type:             %ld", static_cast<long>(e.type));
        out.put("  Sent:             %ld", static_cast<long>(e.sent));
        out.put("  Completed:        %ld", static_cast<long>(e.completed));
        // The message is read for motion entries only. Of the others, just the line marks print
        // their payload, which is the block number.
        if (e.Motion()) {
            const NMMotionMessage& m = e.message;
            out.put("  Profile Type:     %ld", static_cast<long>(m.kind));
            out.put("  Buffer ID:        %ld", static_cast<long>(m.id));
            // Only a linear message has its first four fields printed as a position; for other
            // kinds the profile type and buffer ID have to do.
            if (m.Linear()) {
                out.put("  Dest Pos:     %.8f, %.8f, %.8f, %.8f", double(m.field[0].f), double(m.field[1].f),
                        double(m.field[2].f), double(m.field[3].f));
            }
        } else if (e.type == NMQ_LINE_MARK) {
            out.put("  Block #:          %ld", static_cast<long>(e.payload));
        }
        out.put(kEntryFrame);
    }
    std::fclose(file);
}

}  // namespace nextmove
