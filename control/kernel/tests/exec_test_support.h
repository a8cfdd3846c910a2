#pragma once
// Shared by the engine, look-ahead, arc and handler tests: a simulated mill
// started with the real execution engine and the shipped code table, NC
// program lines served from memory, and a small queue runner that drives
// the nodes through their handler messages (fill, send, start, poll, stop,
// free) one command at a time, with the manual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "control/kernel/tests/sample_data.h"
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/exec_services.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/interp/arc_segments.h"
#include "control/kernel/core/plane_tables.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/core/settings_service.h"
#include "control/kernel/core/stop_codes.h"
#include "control/kernel/tests/control_test_support.h"

namespace exec_test {

// A mill with room to move: limits well away from the test programs.
inline const char* kMill =
    "[Settings]\n"
    "NumAxes=3\nRapidFeed=600\nMaxFeed=600\nInit=1\nFlags=0\nDefaultRunFeed=50\n"
    "ValidIN0=4 5\n"
    "[Axis0]\nID=X\nStroke=40\nSoftLimNeg=-20\nSoftLimPos=20\n"
    "[Axis1]\nID=Y\nStroke=40\nSoftLimNeg=-20\nSoftLimPos=20\n"
    "[Axis2]\nID=Z\nStroke=40\nSoftLimNeg=-20\nSoftLimPos=20\n"
    "[OUTPUT0]\nDesc=Spindle\n"
    "[OUTPUT1]\nDesc=Coolant\n";

inline std::filesystem::path shipped_code_table() { return sample_mill_folder() / "Machine.COD"; }

// What the runner saw: one entry per command started, in order.
struct Started {
    uint32_t type;
    CommandBlock copy;  // the block as it was started
};

class EngineFixture : public control_test::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        exec_install_services();
        std::filesystem::copy_file(shipped_code_table(), folder.path() / "Machine.COD");
        MachineFolders folders;
        folders.configFolder = folder.path().string() + "/";
        app_settings().SetFolders(folders);
        KernelServices& s = kernel_services();
        s.programLineCount = [this](ProgramText*) { return static_cast<int>(lines.size()); };
        s.programReadLine = [this](ProgramText*, int line, std::string& into) {
            ++linesRead;
            into = line >= 0 && line < static_cast<int>(lines.size()) ? lines[line] : std::string();
        };
        s.runStatus = [this](ControlContext*, const std::string& text, int) { statuses.push_back(text); };
        s.pause = [this](ControlContext*, const std::string& text) { pauses.push_back(text); };
        // Tools 0..9 exist, all as long as the reference tool, so that T words
        // are valid and move nothing.
        s.tools.count = [] { return 99; };
        s.tools.defined = [](int tool) { return tool >= 0 && tool <= 9; };
    }
    void TearDown() override {
        if (ctx) {
            exec_clear_queues(ctx);
            delete ctx->errorRecord;  // the context owns the record a failed run left
            ctx->errorRecord = nullptr;
        }
        app_settings().SetFolders(MachineFolders{});
        ControllerFixture::TearDown();
    }

    void StartMill(const std::string& extraSettings = "") {
        std::string config = kMill;
        config.insert(config.find('\n') + 1, extraSettings);
        Start(config);
        engine = exec_get_engine();
        ASSERT_EQ(ctx->engine, engine);
    }

    // Prepares a run of the lines as run preparation does.
    void Prepare(const std::vector<std::string>& program) {
        lines = program;
        exec_clear_queues(ctx);
        ctx->stopCode = STOP_NONE;
        ctl_set_run_flags(ctx, RUN_WAIT_DRAIN | RUN_HOLD_ACTIVE | RUN_QUEUE_BARRIER | RUN_STARTING, 0);
        kernel_services().exec.setBackendTypes(ctx, ctx->ops->backendTypes);
        exec_load_interp_settings(engine);
    }

    // Runs the prepared program to its stop code; the clock moves `tick` ms
    // per busy poll. Fails the test when the run does not end.
    uint8_t Run(uint32_t tick = 5, int maxTurns = 2000000) {
        ctl_set_run_flags(ctx, RUN_RUNNING, 1);
        int turn = 0;
        for (; turn < maxTurns && ctx->stopCode == STOP_NONE; ++turn) Turn(tick);
        EXPECT_LT(turn, maxTurns) << "the run did not end";
        ctl_set_run_flags(ctx, RUN_RUNNING | RUN_STARTING | RUN_QUEUE_BARRIER, 0);
        return ctx->stopCode;
    }

    uint8_t RunLines(const std::vector<std::string>& program, uint32_t tick = 5) {
        Prepare(program);
        return Run(tick);
    }

    // The text the run ends with, as the operator reads it.
    std::string StopText() {
        if (ctx->stopCode == STOP_PARSE_ERROR && ctx->errorRecord) return ctx->errorRecord->text;
        return stop_code_english(ctx->stopCode);
    }

    std::vector<uint32_t> StartedTypes(std::initializer_list<uint32_t> skip = {CMD_LINE}) const {
        std::vector<uint32_t> types;
        for (const Started& s : started)
            if (std::find(skip.begin(), skip.end(), s.type) == skip.end()) types.push_back(s.type);
        return types;
    }
    std::vector<Started> StartedOf(uint32_t type) const {
        std::vector<Started> out;
        for (const Started& s : started)
            if (s.type == type) out.push_back(s);
        return out;
    }

    // Records every message the handler in force for `type` receives.
    void Record(uint32_t type) {
        recorded.push_back({type, ctx->handlers[type]});
        ctx->handlers[type] = &EngineFixture::Recorder;
        s_fixture = this;
    }

    ExecEngine* engine = nullptr;
    std::vector<std::string> lines;
    int linesRead = 0;
    std::vector<std::string> statuses;
    std::vector<std::string> pauses;
    std::vector<Started> started;
    std::vector<std::string> messages;   // "type:message" from the recorded handlers
    std::vector<uint64_t> messageTimes;  // the clock at each of them

private:
    struct Recorded {
        uint32_t type;
        CommandHandler original;
    };

    static int32_t Recorder(void* first, void* second, int32_t message) {
        const CommandBlock* b = message == HM_LOOKAHEAD || message == HM_DISCARD
                                    ? static_cast<CommandBlock*>(second)
                                    : static_cast<QueueNode*>(second)->block;
        const uint32_t type = b ? b->type : CMD_HOLD;
        s_fixture->messages.push_back(std::to_string(type) + ":" + std::to_string(message));
        s_fixture->messageTimes.push_back(platform::now_ms());
        for (const Recorded& r : s_fixture->recorded)
            if (r.type == type) return r.original ? r.original(first, second, message) : 1;
        return 1;
    }

    // One turn of the runner: fill, send, start, poll.
    void Turn(uint32_t tick) {
        Fill();
        Send();
        if (!ctx->current && ctx->sent.first) StartNext();
        ctl_poll(ctx);
        if (ctx->current && ctx->stopCode == STOP_NONE) Poll(tick);
    }

    void Fill() {
        if (ctx->HasRunFlags(RUN_STARTING)) return;
        if (exec_has_ready(engine) && node_pool_free_count() > 7) {
            QueueNode* node = node_alloc();
            ASSERT_NE(node, nullptr);
            ASSERT_EQ(exec_take_ready(engine, node), 0);
            if (node->handler) node->handler(ctx, node, HM_QUEUED);
            Append(ctx->pending, node);
            ctx->lastQueued = node;
            return;
        }
        exec_step(engine);
    }

    // One command at a time: a node is sent when nothing else is.
    void Send() {
        QueueNode* node = ctx->pending.first;
        if (!node || ctx->sent.first || ctx->current) return;
        if (!node->result) {
            const int32_t sentOk =
                node->handler ? node->handler(ctx, node, HM_SEND) : ctx->ops->ops_send_node(ctx, node);
            if (!sentOk) {
                ctx->stopCode = STOP_END;
                return;
            }
        }
        blist_pop_head_node(&ctx->pending);
        Append(ctx->sent, node);
    }

    void StartNext() {
        QueueNode* node = ctx->sent.first;
        blist_pop_head_node(&ctx->sent);
        node->next = node->prev = nullptr;
        ctx->current = node;
        if (node->result) {
            EndAt(node);
            return;
        }
        if (node->block) started.push_back({node->block->type, *node->block});
        const int32_t ok = node->handler ? node->handler(ctx, node, HM_START) : 1;
        if (node->result)
            EndAt(node);
        else if (!ok && ctx->stopCode == STOP_NONE)
            ctx->stopCode = STOP_END;
    }

    void EndAt(QueueNode* node) {
        CommandBlock* b = node->block;
        if (b && (b->type == CMD_ERROR_LIST || b->type == CMD_ERROR)) delete ctx->errorRecord;
        if (b && b->type == CMD_ERROR_LIST) {
            ctx->errorRecord = b->errorList.record;
            b->errorList.record = nullptr;
            ctx->stopCode = STOP_PARSE_ERROR;
        } else if (b && b->type == CMD_ERROR) {
            ctx->errorRecord = error_record_new(b->error.code, 0);
            ctx->errorRecord->text = b->error.text;
            ctx->errorRecord->line = ctx->line;
            ctx->stopCode = STOP_PARSE_ERROR;
        } else if (ctx->stopCode == STOP_NONE) {
            ctx->stopCode = node->result;
        }
    }

    void Poll(uint32_t tick) {
        QueueNode* node = ctx->current;
        const int32_t done = node->handler ? node->handler(ctx, node, HM_POLL) : ctx->ops->ops_motion_done(ctx);
        if (!done) {
            manualClock.advance(tick);
            ctl_update_positions(ctx);
            return;
        }
        if (node->handler) node->handler(ctx, node, HM_STOP);
        ctx->current = nullptr;
        node_release(ctx, node);
    }

    static void Append(NodeList& list, QueueNode* node) {
        node->next = nullptr;
        node->prev = list.last;
        (list.last ? list.last->next : list.first) = node;
        list.last = node;
        ++list.count;
    }

    std::vector<Recorded> recorded;
    static inline EngineFixture* s_fixture = nullptr;
};

// The sample mill prepared for no program, with a list that arcs are
// validated into and that is freed after each test.
class ArcListFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        StartMill();
        Prepare({});
    }
    void TearDown() override {
        blist_free_all(&out);
        EngineFixture::TearDown();
    }

    // A validated arc marked for chords, from `from` through `sweep` (signed:
    // counter-clockwise when positive) about a centre at `far` on every axis
    // (named from the start when `relativeCentre`), on `plane`, its end naming
    // the axes of `endMask`; null when validation did not leave one arc.
    CommandBlock* MarkedArc(int plane, double radius, double from, double sweep, double far, double resolution,
                            uint8_t endMask = 0x7, bool relativeCentre = false) {
        blist_free_all(&out);
        const int i = plane_first_axis(plane), j = plane_second_axis(plane);
        Point4 centre{far, far, far, 0}, start = centre, end = centre;
        start[i] += radius * std::cos(from);
        start[j] += radius * std::sin(from);
        end[i] += radius * std::cos(from + sweep);
        end[j] += radius * std::sin(from + sweep);
        const uint32_t type = sweep > 0 ? CMD_ARC_CCW : CMD_ARC_CW;
        Point4 named = centre;
        if (relativeCentre)
            for (int k = 0; k < 4; ++k) named[k] -= start[k];
        const AxisPoint centrePoint{named, relativeCentre ? POINT_INCREMENTAL : POINT_MACHINE,
                                    static_cast<uint8_t>(plane_axis_mask(plane))};
        CommandBlock* arc = block_new_arc(type, start, AxisPoint{end, POINT_MACHINE, endMask}, centrePoint,
                                          static_cast<uint32_t>(plane), 1, resolution, 20);
        if (arc_validate(&out, arc, false) != 0 || out.count != 1 || out.first->type != type) return nullptr;
        return out.first;
    }

    BlockList out;
};

}  // namespace exec_test
