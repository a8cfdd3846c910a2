#pragma once
// CVirtualMachine: the control program's model of the machine in the 3D
// window. It loads the machine's scene into the 3D control and keeps the
// control's copy in step with the controller (positions, inputs, outputs,
// tools, changer stations, stock), and turns the control's impact replies
// into a stop and a move back. It owns no window: texts, object look-ups
// and message boxes go through its sink.

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "control/kernel/core/bitset512.h"
#include "control/verify/machine3d/machine3d_sink.h"
#include "control/verify/machine3d/start_wait_program.h"
#include "platform/profile/profile_file.h"
#include "sim3d/render/rwl.h"

struct ControlContext;

namespace machine3d {

// The machine configuration's 3D settings.
struct Machine3DConfig {
    std::string machineType;  // [Model] 3DMachineType ("PELLION")
    std::string machineName;  // [Model] 3DMachineName: the machine's object in the scene
    std::string sceneFile;    // the model folder plus [Model] 3DFileName
    std::string cfgFile;      // the configuration folder plus "3D.CFG"
    std::string atcType;      // the configured "ATCType"
    std::string profile;      // the application profile: section "Verify" holds the stock
    bool atcActive = false;   // the context has an active tool changer
    StartWaitOptions startWait;
};

// The input/output map of [IO] in 3D.CFG.
struct IoMap {
    int firstUserInputCtl = 10, firstUserInput3D = 5, numUserInputs = 8;
    int firstUserOutputCtl = 10, firstUserOutput3D = 3, numUserOutputs = 8;
};

struct ToolEntry {
    int shape = 0;
    RwClump clump = 0;
    double scale = 1.0;
    double radius = 0;  // metres
    double angle = 0;   // radians
};

inline constexpr int kToolEntries = 100;
inline constexpr unsigned kStopCollision = 2;
// Impact words of the 3D control.
inline constexpr char kImpactSetJoint[] = "IMPACTSETJOINT";
inline constexpr char kImpact[] = "IMPACT";

float inch_to_metre(double inches);

class CVirtualMachine {
public:
    CVirtualMachine(ControlContext* ctx, Machine3DConfig config, Machine3DSink& sink);
    virtual ~CVirtualMachine();
    CVirtualMachine(const CVirtualMachine&) = delete;
    CVirtualMachine& operator=(const CVirtualMachine&) = delete;

    // slot 1; false when the model could not be set up.
    virtual bool Initialize();
    virtual int BuildFixtures() { return 1; }                                // slot 2
    virtual void Render();                                                   // slot 3
    virtual int BuildChanger() { return 1; }                                 // slot 4
    virtual void MoveChanger(int /*what*/, int /*on*/) {}                    // slot 5
    virtual int UpdateAtcStation() { return 1; }                             // slot 7
    virtual void ResetToolTable();                                           // slot 8
    virtual int SetStationTool(int /*station*/, int /*tool*/) { return 1; }  // slot 9
    virtual int RefreshTool() { return 1; }                                  // slot 10
    virtual int SetCarouselPosition(int position);                           // slot 11
    virtual RwClump LoadToolModel(int /*tool*/) { return 0; }                // slot 12
    virtual void UpdateSpindleHandle();                                      // slot 14
    virtual void ClearIoImages();                                            // slot 15
    virtual int PartClicked(int tag, int /*objectId*/) { return tag; }       // slot 16
    // slot 17: any thread; from another thread it blocks until the
    // user-interface thread has handled the text.
    virtual void SendCommand(const std::string& text, bool force = false);
    virtual void SendPositions(unsigned changedMask);                                                      // slot 18
    virtual void SyncIo(bool force);                                                                       // slot 19
    virtual void ToggleInput(int n);                                                                       // slot 20
    void SetJoints(const std::array<std::int32_t, 15>& values);                                            // slot 21
    virtual void OnImpact(const std::string& /*word*/, const std::array<std::int32_t, 15>& /*values*/) {}  // slot 22
    virtual void SerializeSettings(bool save);                                                             // slot 23
    virtual void SaveIoMap();                                                                              // slot 24
    virtual void ToggleEmergencyInput() { ToggleInput(1); }                                                // slot 25
    // slot 27: the stock and spacer maxima ([Stock] StockDimMax%d and
    // SpacerDimMax%d) for vise type `index` (-1: the current one).
    virtual void GetStockLimits(double stock[3], double spacer[3], int index, bool metres) const;

    // slot 13: writes the workpiece (tag 400) standing on its base as an
    // RWX model; false when there is none or it could not be written.
    virtual bool SaveWorkpiece(const std::string& file);
    void SetTableVisible();
    // A lathe's "Send Tool to Corner"; other machines have none.
    virtual void SendToolToOrigin() {}
    void SetTableShown(bool shown) { tableShown_ = shown; }
    void SetWorkpieceVisible(bool shown);

    // The model's state: 3 once initialised (the tool may be sent).
    int State() const { return state_; }
    bool CollisionDetection() const { return collisionDetection_; }
    ControlContext* Context() const { return ctx_; }
    const Machine3DConfig& Config() const { return config_; }
    const IoMap& Io() const { return io_; }
    RwClump MachineClump() const { return machineClump_; }
    Machine3DSink& Sink() { return sink_; }
    bool Simulation() const;
    ToolEntry& Tool(int n) { return tools_[static_cast<std::size_t>(n)]; }
    int CarouselPosition() const { return carousel_.load(); }
    bool ChangerPresent() const { return changerPresent_; }
    void SetChangerPresent(bool present) { changerPresent_ = present; }
    int AxisCount() const { return axes_; }

    // Settings of 3D.CFG the dialogs edit.
    double atcX = 0, atcY = 0, atcZ = 0, atcAngle = 0;
    int viseType = 0, chuckType = 0, viseOutput = 0, viseNC = 0;
    double stockOffset = 0;
    int verify3D = 0;
    int changerKind = 0;
    int spindleHandle = 0;
    // The spindle handle dialog (its position in and out); the window sets it.
    std::function<bool(int& position)> spindleHandleDialog;

protected:
    // The axis positions as CNCSETPOS carries them, and the override.
    std::string PositionText() const;
    void SendIoLine(const char* word, const BitSet512& set, const int* numbers, int count);
    virtual void SendOutputs(const BitSet512& outputs);
    virtual bool AbortsRun(int input) const { return input == 0 || input == 1; }
    // The controller's axis value from a joint value of the control.
    void SetAxesFromJoints(const std::array<std::int32_t, 15>& values);
    void RunStartWaitProgram(bool start, bool first);

    platform::ProfileFile& Scene() { return scene_; }
    platform::ProfileFile& Cfg() { return cfg_; }

    ControlContext* ctx_;
    Machine3DConfig config_;
    Machine3DSink& sink_;
    platform::ProfileFile scene_;
    platform::ProfileFile cfg_;
    RwClump machineClump_ = 0;
    bool firstInit_ = true;
    bool collisionDetection_ = true;
    bool changerPresent_ = false;
    bool tableShown_ = false;
    int axes_ = 3;
    int state_ = 0;
    IoMap io_;
    std::array<ToolEntry, kToolEntries> tools_{};
    // Touched only by SyncIo (the position thread) and ClearIoImages.
    std::mutex imageLock_;
    BitSet512 inputImage_, outputImage_;
    std::string lastPositions_;  // the last CNCSETPOS sent
    std::atomic<int> carousel_{-1};
    StartWaitProgram startWait_;
};

}  // namespace machine3d
