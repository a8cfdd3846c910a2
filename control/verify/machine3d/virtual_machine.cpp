/*
 * Keeps the 3D scene in step with the control by sending it lines of text. Positions, outputs and
 * inputs become commands that SendCommand filters during a run and hands to the sink. SyncIo and
 * SendPositions compare against images of what went out last, shared under imageLock_, to avoid
 * repeats. ToggleInput and SetJoints carry changes the other way, from the scene into the control.
 * Work on the scene's clumps goes through the sink's RunOnUiThread. Initialize depends on its
 * order: map the I/O, load the scene, find the machine, then send the full state.
 */
#include "control/verify/machine3d/virtual_machine.h"

#include <cstdio>
#include <filesystem>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"

namespace machine3d {

namespace {

constexpr double kLinearFactor = 25.4;
// Applied after the unit factor to give whole numbers: 1 inch on a linear axis goes out as 1 *
// 25.4 * 10000 = 254000.
constexpr double kExponentScale[4] = {10000.0, 10000.0, 10000.0, 100.0};

// The word must bring its own trailing space. With numbers {3, 5} and only 5 set, "X " becomes "X
// 0 1 ".
std::string bits_text(const char* word, const BitSet512& set, const int* numbers, int count) {
    std::string text = word;
    for (int i = 0; i < count; ++i) text += set.Test(numbers[i]) ? "1 " : "0 ";
    return text;
}

}  // namespace

float inch_to_metre(double inches) { return static_cast<float>(inches * 25.4 / 1000.0); }

// The two profile files are opened from config_, not from the moved-from parameter, so config_ has
// to stay declared before them in the class: members are initialised in order of declaration.
CVirtualMachine::CVirtualMachine(ControlContext* ctx, Machine3DConfig config, Machine3DSink& sink)
    : ctx_(ctx), config_(std::move(config)), sink_(sink), scene_(config_.sceneFile), cfg_(config_.cfgFile) {}

CVirtualMachine::~CVirtualMachine() = default;

bool CVirtualMachine::Simulation() const { return ctx_ && ctx_->kind.load() == KIND_SIMULATION; }

void CVirtualMachine::SendCommand(const std::string& text, bool force) {
    if (ctx_) {
        const uint32_t flags = ctx_->runFlags.load();
        // With both flags set nothing goes out, and force does not change that: it lifts only the
        // next rule, which holds back RENDER during a run. Without a context nothing is held back.
        if ((flags & RUN_RUNNING) && (flags & RUN_VERIFY)) return;
        if (text == "RENDER" && (flags & RUN_RUNNING) && !force) return;
    }
    sink_.SendText(text);
}

void CVirtualMachine::Render() { SendCommand("RENDER"); }

void CVirtualMachine::UpdateSpindleHandle() { SendCommand("RENDER"); }

void CVirtualMachine::ResetToolTable() {
    sink_.RunOnUiThread([this] {
        for (ToolEntry& entry : tools_) entry = ToolEntry{};
    });
}

int CVirtualMachine::SetCarouselPosition(int position) {
    carousel_ = position;
    return 1;
}

std::string CVirtualMachine::PositionText() const {
    double positions[4] = {};
    {
        // The lock covers just the copying, so the positions belong to one moment and the text is
        // built without holding up others.
        std::lock_guard<std::recursive_mutex> lock(ctl_position_lock());
        const int count = std::min<int>(ctx_->axisCount.load(), 4);
        for (int a = 0; a < count && ctx_->axes; ++a) positions[a] = ctx_->axes[a].position;
    }
    const double factors[4] = {kLinearFactor, kLinearFactor, kLinearFactor, ctx_->dpi};
    std::string text = "CNCSETPOS 1 ";
    for (int a = 0; a < 4; ++a)
        text += std::to_string(static_cast<std::int32_t>(positions[a] * factors[a] * kExponentScale[a])) + " ";
    text += std::to_string(static_cast<std::int32_t>(ctx_->spindleOverride.load() * 100.0)) + " ";
    return text;
}

void CVirtualMachine::SendPositions(unsigned changedMask) {
    // The mask decides only whether to send. The line carries all four axes, so one changed bit is
    // as good as 255.
    if ((changedMask & 0xFF) == 0 || !ctx_) return;
    std::string text = PositionText();
    {
        // Ends before SendCommand, so the lock is not held while the text crosses to the window
        // thread.
        std::lock_guard<std::mutex> lock(imageLock_);
        // A standing machine with its spindle off is not sent again: each
        // send crosses to the window thread, and the cycle runs every beat.
        if (text == lastPositions_ && !ctl_output_is_on(ctx_, 0)) return;
        lastPositions_ = text;
    }
    SendCommand(text);
}

void CVirtualMachine::SendIoLine(const char* word, const BitSet512& set, const int* numbers, int count) {
    SendCommand(bits_text(word, set, numbers, count));
}

void CVirtualMachine::SendOutputs(const BitSet512& outputs) {
    std::vector<int> numbers;
    // With the defaults (3, 10 and 8) the list is 0, 1, 10 to 17. The first user output thus
    // stands third in the line, in keeping with the key OUT3 that SaveIoMap writes for it.
    for (int n = 0; n <= io_.firstUserOutput3D - 2; ++n) numbers.push_back(n);
    for (int i = 0; i < io_.numUserOutputs; ++i) numbers.push_back(io_.firstUserOutputCtl + i);
    SendIoLine("OUTPUT_DIGITAL 1 ", outputs, numbers.data(), static_cast<int>(numbers.size()));
}

void CVirtualMachine::SyncIo(bool force) {
    if (!ctx_) return;
    // Copied once, so the set that is compared, the one remembered and the one sent are the same
    // even if the control changes its outputs meanwhile.
    const BitSet512 outputs = ctx_->outputs;
    const BitSet512 inputs = ctx_->inputs;
    bool sendOutputs = false, sendInputs = false;
    {
        std::lock_guard<std::mutex> lock(imageLock_);
        if (force || !outputs.Equals(outputImage_)) {
            outputImage_ = outputs;
            sendOutputs = true;
        }
        if (force || !inputs.Equals(inputImage_)) {
            inputImage_ = inputs;
            sendInputs = true;
        }
    }
    if (sendOutputs) SendOutputs(outputs);
    if (sendInputs) {
        // A change in any input triggers the line, but only inputs 0 to 7 are in it.
        static constexpr int kInputs[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        SendIoLine("INPUT_DIGITAL 1 ", inputs, kInputs, 8);
    }
    // While output 0 is on, SendPositions skips its check for repeats, so a standing machine gets
    // its positions with each call.
    if (!ctx_->HasRunFlags(RUN_RUNNING) && ctl_output_is_on(ctx_, 0)) SendPositions(255);
}

void CVirtualMachine::ClearIoImages() {
    std::lock_guard<std::mutex> lock(imageLock_);
    inputImage_.Clear();
    outputImage_.Clear();
    // An empty text never equals a line from PositionText, so the next positions go out even if
    // the machine has not moved.
    lastPositions_.clear();
}

void CVirtualMachine::ToggleInput(int n) {
    // The range test comes first, as validInputs has no bit for numbers outside 0 to 511.
    if (!ctx_ || n < 0 || n >= 512 || !ctx_->validInputs.Test(n)) return;
    const bool on = !ctx_->inputs.Test(n);
    ctx_->inputs.Set(n, on);
    // Only switching on can stop a run. The stop code is set before the abort, so the reason is
    // already in place when the run ends.
    if (on && AbortsRun(n)) {
        ctl_set_stop_code(ctx_, kStopCollision);
        ctl_abort(ctx_);
    }
}

// Turns the scene's whole numbers back into axis positions: 25400 on a linear axis is 25400 /
// (25.4 * 1000) = 1 inch. Of the 15 values at most the first four are used.
void CVirtualMachine::SetAxesFromJoints(const std::array<std::int32_t, 15>& values) {
    if (!ctx_ || !ctx_->axes) return;
    const double factors[4] = {kLinearFactor, kLinearFactor, kLinearFactor, ctx_->dpi};
    double positions[4] = {};
    const int count = std::min<int>(ctx_->axisCount.load(), 4);
    {
        std::lock_guard<std::recursive_mutex> lock(ctl_position_lock());
        for (int a = 0; a < 4; ++a) positions[a] = a < count ? ctx_->axes[a].position : 0;
        for (int a = 0; a < count; ++a) {
            // A factor of 0, possible for the fourth axis through dpi, would divide by zero. Such
            // an axis keeps the position read just above.
            if (factors[a] == 0) continue;
            positions[a] = values[static_cast<std::size_t>(a)] / (factors[a] * 1000.0);
            ctx_->axes[a].position = positions[a];
            ctx_->axes[a].changed = 1;
        }
    }
    // The back-end takes them too, or its next reading would undo the move.
    ctl_set_machine_positions(ctx_, positions);
}

void CVirtualMachine::SetJoints(const std::array<std::int32_t, 15>& values) {
    std::array<std::int32_t, 15> v = values;
    // The first joint runs the other way on everything but a router, so 500 becomes -500 before it
    // reaches the axes.
    if (config_.machineType != "ROUTER") v[0] = -v[0];
    SetAxesFromJoints(v);
}

// Saving covers fewer settings than loading: collision detection and the I/O numbering are only
// read here, with defaults for missing keys, so a save leaves them as they are in the file.
void CVirtualMachine::SerializeSettings(bool save) {
    const platform::ProfileFile& cfg = cfg_;
    if (save) {
        cfg.WriteDouble("ATC", "ATCX", atcX);
        cfg.WriteDouble("ATC", "ATCY", atcY);
        cfg.WriteDouble("ATC", "ATCZ", atcZ);
        cfg.WriteDouble("ATC", "ATCAngle", atcAngle);
        cfg.WriteDouble("Stock", "StockOffset", stockOffset);
        cfg.WriteInt("Stock", "Verify3D", verify3D);
        cfg.WriteInt("Vise", "ViseType", viseType);
        cfg.WriteInt("Vise", "ChuckType", chuckType);
        return;
    }
    atcX = cfg.GetDouble("ATC", "ATCX", 0);
    atcY = cfg.GetDouble("ATC", "ATCY", 0);
    atcZ = cfg.GetDouble("ATC", "ATCZ", 0);
    atcAngle = cfg.GetDouble("ATC", "ATCAngle", 0);
    stockOffset = cfg.GetDouble("Stock", "StockOffset", 0);
    verify3D = cfg.GetInt("Stock", "Verify3D", 0);
    viseType = cfg.GetInt("Vise", "ViseType", 0);
    chuckType = cfg.GetInt("Vise", "ChuckType", 0);
    collisionDetection_ = cfg.GetInt("GENERAL", "CollisionDetection", 1) != 0;
    io_.firstUserInputCtl = cfg.GetInt("IO", "FirstUserInputCtl", 10);
    io_.firstUserInput3D = cfg.GetInt("IO", "FirstUserInput3D", 5);
    io_.numUserInputs = cfg.GetInt("IO", "NumUserInputs", 8);
    io_.firstUserOutputCtl = cfg.GetInt("IO", "FirstUserOutputCtl", 10);
    io_.firstUserOutput3D = cfg.GetInt("IO", "FirstUserOutput3D", 3);
    io_.numUserOutputs = cfg.GetInt("IO", "NumUserOutputs", 8);
    axes_ = ctx_ ? ctx_->axisCount.load() : 3;
    changerPresent_ = config_.atcActive && config_.atcType != "PowerDrawbarSC";
}

void CVirtualMachine::SaveIoMap() {
    const platform::ProfileFile& scene = scene_;
    scene.WriteInt("Axes1", "NumAxes", axes_);
    scene.WriteInt("Axes1", "ViseType", viseType);
    scene.WriteInt("Axes1", "ChuckType", chuckType);
    scene.WriteInt("Axes1", "ViseOutput", viseOutput);
    // The user lines are blanked before the vise gets its own, so a vise moved to another output
    // leaves no entry behind under the old key.
    for (int i = 0; i < io_.numUserInputs; ++i)
        scene.WriteString("DigitalI/O1", ("IN" + std::to_string(io_.firstUserInput3D + i)).c_str(), "");
    for (int i = 0; i < io_.numUserOutputs; ++i)
        scene.WriteString("DigitalI/O1", ("OUT" + std::to_string(io_.firstUserOutput3D + i)).c_str(), "");
    if (viseOutput > 0) {
        char value[128];
        std::snprintf(value, sizeof value, " %s 4 %d ;VISE", config_.machineName.c_str(), viseNC);
        // viseOutput counts from 1, with 0 for none: output 2 with a first number of 3 gives OUT4.
        const std::string key = "OUT" + std::to_string(io_.firstUserOutput3D + viseOutput - 1);
        scene.WriteString("DigitalI/O1", key.c_str(), value);
    }
}

// A negative index means the current vise type. A key that is missing or does not hold three
// numbers leaves its limits at 20.
void CVirtualMachine::GetStockLimits(double stock[3], double spacer[3], int index, bool metres) const {
    const int type = index < 0 ? viseType : index;
    for (int i = 0; i < 3; ++i) stock[i] = spacer[i] = 20;
    auto read_triple = [&](const std::string& key, double out[3]) {
        const std::string text = cfg_.GetString("Stock", key.c_str(), "");
        // Read into a local first, so a text with just one or two numbers does not change part of
        // the result. The second pattern accepts numbers separated by spaces alone.
        double v[3];
        if (std::sscanf(text.c_str(), "%lf , %lf , %lf", &v[0], &v[1], &v[2]) == 3 ||
            std::sscanf(text.c_str(), "%lf %lf %lf", &v[0], &v[1], &v[2]) == 3)
            for (int i = 0; i < 3; ++i) out[i] = v[i];
    };
    read_triple("StockDimMax" + std::to_string(type), stock);
    read_triple("SpacerDimMax" + std::to_string(type), spacer);
    if (!metres) return;
    for (int i = 0; i < 3; ++i) {
        // Negative limits become 0 in metres; in inches they are returned as read. The default of
        // 20 gives 0.508.
        stock[i] = std::max(0.0, static_cast<double>(inch_to_metre(stock[i])));
        spacer[i] = std::max(0.0, static_cast<double>(inch_to_metre(spacer[i])));
    }
}

void CVirtualMachine::RunStartWaitProgram(bool start, bool first) {
    if (start) {
        const std::string failure = startWait_.Start(config_.startWait, first);
        if (!failure.empty())
            sink_.ShowMessage("Error running Reset/Verify Application: " + failure +
                              "\nYou must manually restart the application.");
        return;
    }
    // Taken before End, so the message can still name the process that was to be ended.
    const int pid = startWait_.Pid();
    const std::string failure = startWait_.End();
    if (!failure.empty())
        sink_.ShowMessage("Error terminating Reset/Verify Application (" + std::to_string(pid) + "): " + failure);
}

namespace {

int set_state(RwClump clump, void* data) {
    // data has to point to an int that lives until the walk over the clumps is over.
    RwSetClumpState(clump, *static_cast<int*>(data));
    return 1;
}

}  // namespace

void CVirtualMachine::SetTableVisible() {
    ko3d::koObjectData record;
    if (!sink_.FindObject("TABLE1", record) || !record.clump) return;
    // The lambda uses the local record by reference, so this relies on RunOnUiThread finishing
    // before it returns. State 2 shows a clump and 1 hides it, as in SetWorkpieceVisible.
    sink_.RunOnUiThread([&] {
        // The bench's own clump too: a table holds its top and shelf itself,
        // and only its legs and rails in parts below.
        int state = tableShown_ ? 2 : 1;
        RwForAllClumpsInHierarchy(record.clump, set_state, &state);
    });
    SendCommand("RENDER");
}

void CVirtualMachine::SetWorkpieceVisible(bool shown) {
    sink_.RunOnUiThread([&] {
        // The workpiece is the clump tagged 400 below the machine. Until Initialize has found the
        // machine there is nothing to look in, and only the RENDER goes out.
        const RwClump workpiece = machineClump_ ? RwFindTaggedClump(machineClump_, 400) : 0;
        if (workpiece) RwSetHierarchyState(workpiece, shown ? 2 : 1);
    });
    SendCommand("RENDER");
}

// Writes the workpiece to a shape file in a standing position and then puts it back where it was.
// Returns false without a workpiece or a parent to return it to, and when the write fails.
bool CVirtualMachine::SaveWorkpiece(const std::string& file) {
    bool written = false;
    sink_.RunOnUiThread([&] {
        const RwClump workpiece = machineClump_ ? RwFindTaggedClump(machineClump_, 400) : 0;
        const RwClump parent = workpiece ? RwGetClumpParent(workpiece) : 0;
        if (!workpiece || !parent) return;
        RwMatrix former = RwCreateMatrix();
        // The placement has to be saved before the transform below replaces it.
        RwGetClumpMatrix(workpiece, former);
        RwV3d lo{}, hi{};
        RwGetClumpBBox(workpiece, &lo, &hi);
        RwRemoveChildFromClump(workpiece);
        RwMatrix standing = RwCreateMatrix();
        // Lifts a clump centred on its origin by half its height, so that its base comes to lie
        // just above zero: a height of 0.2 gives 0.1001.
        RwTranslateMatrix(standing, 0, (hi.y - lo.y) / 2 + 0.0001f, 0, rwREPLACE);
        RwTransformClump(workpiece, standing, rwREPLACE);
        // The result is kept rather than returned at once, so the workpiece goes back to its
        // parent and both matrices are freed even after a failed write.
        written = RwWriteShape(file.c_str(), workpiece) != 0;
        RwAddChildToClump(parent, workpiece);
        RwTransformClump(workpiece, former, rwREPLACE);
        RwDestroyMatrix(standing);
        RwDestroyMatrix(former);
    });
    return written;
}

bool CVirtualMachine::Initialize() {
    RunStartWaitProgram(true, firstInit_);
    // Written ahead of LOADFILE, since the map goes into the very scene file that the command
    // names.
    SaveIoMap();
    SendCommand(Simulation() ? "INIT 1 2" : "INIT 1 1");
    SendCommand("LOADFILE " + config_.sceneFile);
    ko3d::koObjectData record;
    // Possible only after the load. 0 stands for not found, which the workpiece methods test for.
    machineClump_ = sink_.FindObject(config_.machineName, record) ? record.clump : 0;
    SetTableVisible();
    BuildFixtures();
    Render();
    BuildChanger();
    UpdateSpindleHandle();
    // The images describe what was sent before this load, so they are dropped, and the forced sync
    // and the positions that follow give the new scene everything.
    ClearIoImages();
    SyncIo(true);
    SendPositions(255);
    // Cleared after the Start call above has used it, so later calls pass false there.
    firstInit_ = false;
    RunStartWaitProgram(false, false);
    state_ = 3;
    return true;
}

}  // namespace machine3d
