#pragma once
// The serial turret changers: a carousel of tool holders with a platter, a
// changer arm, a tool fork and the drawbar, driven by their own controller
// board over a serial link. CAtcXT keeps the turret's settings (ATC.CFG),
// connects and initialises the board, hooks the controller's abort and the
// device's inputs, and answers the changer operations from the board's
// status; the kinds with a status worker poll that status every 100 ms into
// the NextMove device's status bits 160..199.
//
//   "20StationTurret"  CNMXTAtc     20 stations, real link
//   "12StationTurret"  CNMXT45KAtc  12 stations, real link, high-speed spindle
//   "XTSim"            CAtcXTSim    20 stations, simulated board

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "control/kernel/machine/tool_change_atc.h"
#include "control/tooling/xt_link.h"
#include "platform/sync/event.h"

class XtDevice;

class CAtcXT : public CATC, public XtLinkOwner {
public:
    // Status word bits.
    enum : uint32_t {
        XT_PLATTER_DOWN = 1u << 0,
        XT_CHANGER_OUT = 1u << 1,
        XT_FORK_UP = 1u << 2,
        XT_DRAWBAR_OPEN = 1u << 3,
        XT_PLATTER_UP_SENSOR = 1u << 16,
        XT_CHANGER_IN_SENSOR = 1u << 18,
        XT_FORK_DOWN_SENSOR = 1u << 20,
        XT_SPINDLE_EMPTY = 1u << 23,
    };
    static constexpr int kXtStations = 20;
    static constexpr uint16_t kFlagsRequired = 0x4000;
    static constexpr uint16_t kFlagsSkipUnload = 0x1000;

    CAtcXT();
    ~CAtcXT() override;

    // ---- changer operations ----
    int Initialize() override;
    int CheckReadyToRun() override;
    int CanOperate() override;
    int Operate() override;
    int CanConfigure() override { return CanOperate(); }
    int IsStationReady(int station) override;
    int IsAirPressureOk() override;
    int IsSpindleTurning() override;
    int GetColletState() override;
    int IsDrawbarOpen() override;
    int SetDrawbar(int open) override;
    int OnEndRun(ControlContext* ctx) override;
    int OnClose(ControlContext* ctx) override;
    int OnSpindleEnabled(ControlContext* ctx) override;

    // ---- the turret's own operations ----
    virtual int GetFeatureMask() { return -1; }
    virtual int Connect(int open);
    virtual int SendCommand(const XtCommand& command);
    virtual int SendQuery(XtQuery& query);
    virtual int Resync();
    int ExchangePendingFault(int value) { return pendingFault_.exchange(value); }
    virtual int ReadByte(uint8_t& out);
    virtual int WriteByte(uint8_t byte);
    static const char* ErrorText(int code);
    virtual int PersistConfig(int save);
    virtual int PersistExtra(std::FILE* file, int save, std::string* text);

    // Open the link and initialise (1, 0); reset the board (0, 0);
    // re-initialise after power returned (0, 1). 1 on success.
    int Initialise(int open, int reinitialise);
    // On the user-interface thread after power returned.
    void Reinitialise();
    // The device's inputs after each poll (under its input-image lock).
    void OnDeviceInputs();

    int QueryStatus(uint32_t* word, uint32_t* extra);
    int ReadConfigWord(uint16_t* word);
    int ReadCarouselPosition(uint8_t* position);
    // One command each; the error code (0 success).
    int SendSimple(uint8_t code);
    int SendOption(int option, bool on);
    int SendFlagsWord(uint16_t word);
    int SendStationOffset(int station, int value);
    int SendStationByte(uint8_t code, int station);  // 23..26: one argument byte
    int UnclampDrawbar();                            // -1 without sending while the spindle turns
    int ClampDrawbar() { return SendSimple(18); }

    double GetStationZ() const { return stationRef[2]; }
    double GetStationDZ() const { return stationRef[3]; }
    CAtcXTComm* Link() const { return link_.get(); }
    XtDevice* Device() const { return device.load(); }
    bool WorkerStarted() const { return workerStarted_; }

    // XtLinkOwner
    bool IsOffline() const override { return offline.load(); }
    uint16_t ExpectedVersion() const override { return expectedVersion; }

    // Settings (ATC.CFG) and state shared with the sequences and dialogs.
    uint16_t kp = 0, ki = 0, kd = 0, il = 0;
    int32_t vel = 0, acc = 0;
    uint16_t originOffset = 0;
    std::array<double, 4> stationRef{};  // X, Y, Z, DZ
    std::array<int8_t, kXtStations> stationOffsets{};
    uint16_t flags = 0x7000;
    uint16_t expectedVersion = 0x221;
    int wideOffsets = 1;
    uint16_t firmwareVersion = 0;
    std::atomic<uint32_t> statusWord{0};
    std::atomic<uint32_t> statusExtra{0};
    std::atomic<bool> offline{false};
    std::atomic<bool> initialising{false};
    int unsafeSeen = 0;
    int pollPeriodMs = 100;
    std::atomic<XtDevice*> device{nullptr};  // the NextMove device; null with other back-ends

protected:
    // The link the kind talks through (made by Connect before opening).
    virtual std::unique_ptr<CAtcXTComm> MakeLink() = 0;
    // The worker loop of the kinds with a status worker.
    void RunStatusWorker(bool simulated);
    void StartWorker();
    void StopWorker();
    // The sequence generator the kind changes tools with.
    virtual SequenceGenerator Generator() const;

    std::unique_ptr<CAtcXTComm> link_;
    bool simulatedWorker_ = false;
    bool hasWorker_ = true;

private:
    int LoadConfig();
    int SaveConfig();
    void SendSettings(uint16_t& word);
    void SendPositionWindows();
    void ProbeOffsetWidth();
    void InstallHooks();
    void RemoveHooks();
    static int AbortHook(ControlContext* ctx);

    std::atomic<int> pendingFault_{0};
    int (*savedAbort_)(ControlContext*) = nullptr;
    ControllerOps* abortHooked_ = nullptr;
    bool inputsHooked_ = false;
    std::thread worker_;
    bool workerStarted_ = false;
    platform::Event done_{true, false};
    platform::Event stop_{true, false};
    // The device's inputs as the last poll left them.
    bool lastSpindleOut_ = false, lastTurning_ = false, lastPower_ = true;
};

class CAtcXT45K : public CAtcXT {
public:
    static constexpr int kStations = 12;
    CAtcXT45K();
    ~CAtcXT45K() override { StopWorker(); }
    int Initialize() override;
    int GetColletState() override { return COLLET_NO_SENSOR; }
    int GetFeatureMask() override { return -1 & ~1; }
    int PersistExtra(std::FILE* file, int save, std::string* text) override;
    double GetZRemove() const { return zRemove; }

    double zRemove = 0;

protected:
    SequenceGenerator Generator() const override;
};

// Each kind stops the status worker in its own destructor: the worker makes
// virtual calls, which must not meet a base destructor changing the object's
// kind under it.
class CNMXTAtc : public CAtcXT {
public:
    ~CNMXTAtc() override { StopWorker(); }

protected:
    std::unique_ptr<CAtcXTComm> MakeLink() override;
};

class CNMXT45KAtc : public CAtcXT45K {
public:
    ~CNMXT45KAtc() override { StopWorker(); }

protected:
    std::unique_ptr<CAtcXTComm> MakeLink() override;
};

class CAtcXTSim : public CAtcXT {
public:
    CAtcXTSim() { simulatedWorker_ = true; }
    ~CAtcXTSim() override { StopWorker(); }
    int OnSpindleEnabled(ControlContext*) override { return 1; }

protected:
    std::unique_ptr<CAtcXTComm> MakeLink() override { return std::make_unique<CAtcXTCommSim>(); }
};

// The turret kinds' tool-change sequences.
int32_t atc_xt_sequence(ExecEngine* engine, CommandBlock* sequence);
int32_t atc_xt45k_sequence(ExecEngine* engine, CommandBlock* sequence);
