/*
 * Lets a mill model run in tests without a real controller or 3D window. MachineFixture supplies
 * the context, the configuration and a sink, and Make hands them to the model; a test then reads
 * what the sink recorded. The fixture must outlive the models it makes, as they work on its
 * context and sink.
 */
#pragma once
// A bare controller context and a sink that records what the model sends.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/kernel/core/control_context.h"
#include "control/verify/machine3d/machine3d_sink.h"
#include "control/verify/machine3d/virtual_mill.h"
#include "platform/files/tests/test_folder.h"

namespace machine3d_test {

// Tests fill `objects` beforehand to decide what FindObject finds; an unknown name leaves the
// record untouched.
struct RecordingSink : machine3d::Machine3DSink {
    std::vector<std::string> texts, messages;
    std::map<std::string, ko3d::koObjectData> objects;
    void SendText(const std::string& text) override { texts.push_back(text); }
    bool FindObject(const std::string& name, ko3d::koObjectData& record) override {
        auto it = objects.find(name);
        if (it == objects.end()) return false;
        record = it->second;
        return true;
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

struct MachineFixture {
    platform::test::TempFolder folder;
    ControlContext ctx;
    RecordingSink sink;

    MachineFixture() {
        // The count has to match the length of the array allocated next.
        ctx.axisCount = 4;
        ctx.axes = std::make_unique<AxisState[]>(4);
        ctx.dpi = 1;
        ctx.spindleOverride = 1.0;
        ctx.kind = KIND_SIMULATION;
    }
    machine3d::Machine3DConfig Config() const {
        machine3d::Machine3DConfig c;
        c.machineType = "PELLION";
        c.machineName = "PELLION1";
        c.sceneFile = (folder / "Pellion.3DC").string();
        c.cfgFile = (folder / "3D.CFG").string();
        // The path names a file that is not there, so no wait window opens during a test.
        c.startWait.program = (folder / "no-such-wait-program").string();
        return c;
    }
    std::unique_ptr<machine3d::CVirtualMill> Make(int index) {
        return machine3d::create_virtual_machine(index, &ctx, Config(), sink);
    }
};

}  // namespace machine3d_test
