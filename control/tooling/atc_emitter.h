#pragma once
// The blocks one call of a tool-change generator emits, handed to the engine
// in the order they run, and the moves of a change kept in machine
// coordinates from the job's current position.

#include <string>
#include <vector>

#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/lookahead.h"
#include "control/tooling/atc_tool_change.h"

class AtcEmitter {
public:
    static constexpr int kX = 0, kY = 1, kZ = 2;
    static constexpr int32_t kMessageDisplayKind = 2;

    AtcEmitter(ExecEngine* e, ToolChangeJob* job) : e_(e), job_(job) {}
    ~AtcEmitter() {
        for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) exec_add_command(e_, *it);
    }
    AtcEmitter(const AtcEmitter&) = delete;
    AtcEmitter& operator=(const AtcEmitter&) = delete;

    void add(CommandBlock* block) {
        if (block) blocks_.push_back(block);
    }
    void callback(CommandHandler handler, uint32_t value = 0) { add(atc_callback(handler, value)); }
    // A rapid to the current point with the axes of `mask` replaced.
    void rapid(uint8_t mask, double x, double y, double z) { move(mask, x, y, z, nullptr); }
    void rapidZ(double z) { rapid(4, 0, 0, z); }
    void rapidXY(double x, double y) { rapid(3, x, y, 0); }
    // The same as a feed move.
    void feed(uint8_t mask, double x, double y, double z, double rate) { move(mask, x, y, z, &rate); }
    void feedZ(double z, double rate) { feed(4, 0, 0, z, rate); }
    void feedX(double x, double rate) { feed(1, x, 0, 0, rate); }
    void sleep(uint32_t ms) { callback(atc_step_sleep, ms); }
    void dwellMs(int ms) { add(block_new_dwell(ms / 1000.0)); }
    void message(const std::string& text, bool stop) {
        add(block_new_message(stop, true, text.c_str(), kMessageDisplayKind));
    }
    void sleepIf(int ms) {
        if (ms > 0) sleep(static_cast<uint32_t>(ms));
    }
    void dwellIf(int ms) {
        if (ms > 0) dwellMs(ms);
    }

    // The steps every changer kind takes alike around its own.
    // The tool-change gate closes over the change unless it already is.
    void takeGate();
    // The end of a change: exact stop off, the gate opened if this change closed it.
    void finish();
    void coolantAndSpindleOff(bool spindleToo = true);
    void spindleAndCoolantBack();
    // Asks the operator to place the new tool in its station; `stop` waits for the answer.
    void placePrompt(bool stop);
    // The new tool is recorded in its station once the operator placed it.
    void setStationTool();
    // The spindle has left its tool: no station, tool 0.
    void toolLeft();
    // The spindle has taken the new tool from its station.
    void toolTaken();

private:
    void move(uint8_t mask, double x, double y, double z, const double* rate) {
        AxisPoint end{job_->position, POINT_MACHINE, mask};
        if (mask & 1) end.v[kX] = x;
        if (mask & 2) end.v[kY] = y;
        if (mask & 4) end.v[kZ] = z;
        add(rate ? block_new_feed_move(end, *rate, job_->position) : block_new_rapid(end, job_->position));
        job_->position = end.v;
    }

protected:
    ExecEngine* e_;
    ToolChangeJob* job_;

private:
    std::vector<CommandBlock*> blocks_;
};
