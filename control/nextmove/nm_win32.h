#pragma once
// Cards reached through the card's driver by device-control calls: the ISA
// card (`CNM_NT`, device "\\.\NextMove%X") and the PCI card
// (`CNextMovePCI1`, device "\\.\NextMovePCI%d"). `CNextMovePC` is the ISA
// card as the program creates it, forwarding card access to an inner object.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "control/nextmove/device_port.h"
#include "control/nextmove/nm_base.h"

namespace nextmove {

class CNM_Win32 : public CNMBase {
public:
    ~CNM_Win32() override;

    uint16_t Transact(const ControllerRequest& request, int flag) override;
    uint16_t Open() override;
    uint16_t Close() override;
    uint16_t IsCardPresent(int16_t* present) override;
    uint16_t ReadDpr(int address, uint32_t* value) override;
    uint16_t WriteDpr(int address, uint32_t value) override;
    uint16_t ReadConsoleByte(uint8_t* character) override;
    uint16_t WriteConsoleByte(uint8_t character) override;
    uint16_t ResetCard(int boot_type) override;
    uint16_t LoadCoffFile(const std::filesystem::path& path, int load_mode) override;
    uint16_t StartFirmware() override { return kUnsupported; }
    uint16_t DownloadProgram(const std::filesystem::path& path, int mode, LineCallback line, CancelCallback cancel,
                             int32_t* line_number, ProgressWindow progress_window) override;
    uint16_t UploadProgram(const std::filesystem::path& path, int mode, LineCallback line, CancelCallback cancel,
                           ProgressWindow progress_window) override;
    uint16_t GetCardNumber(int16_t* number) const override;

    virtual std::string GetDeviceName() const = 0;

    // Event hooks: a handler called on its own thread when the card raises
    // an event of `kind` (0-16), with the event words (kinds 11 and 15: the low byte of the word at the
    // last address); null removes it.
    using EventHandler = std::function<void(CController&, int32_t word1, int32_t word2)>;
    uint16_t SetEventHandler(int kind, EventHandler handler);
    // Device-control calls that reached the driver (for diagnostics).
    uint64_t DeviceCalls() const { return port_.calls(); }

protected:
    CNM_Win32(int32_t class_code, int card_address, int16_t card_number);

    // One device-control call: 1039 while closed, 1084 when the call fails,
    // else the driver's status; `reply` receives what follows the status.
    uint16_t Call(uint32_t code, const WordWriter& input, Bytes* reply = nullptr);
    uint16_t WriteDprDriver(int address, uint32_t value, bool force);

    int16_t card_number_;

private:
    struct EventHook {
        EventHandler handler;
        DevicePort channel;
        std::atomic<bool> stop{false};
        std::thread thread;
    };
    void RunEventHook(int kind, EventHook* hook);
    uint16_t RemoveEventHandler(int kind);

    DevicePort port_;
    std::mutex hooks_mutex_;
    std::unique_ptr<EventHook> hooks_[17];
    // Hooks whose handler removed itself: their thread cannot join itself, so
    // it is joined when the card object goes.
    std::vector<std::unique_ptr<EventHook>> retired_;
};

class CNM_NT : public CNM_Win32 {
public:
    CNM_NT(int unused, int card_address);

    std::string GetDeviceName() const override;
    uint16_t ReadDprRaw(int address, uint16_t* value, bool force) override;
    uint16_t WriteDprRaw(int address, uint16_t value, bool force) override;
};

class CNextMovePCI1 : public CNM_Win32 {
public:
    CNextMovePCI1(int unused, int card_number);

    int GetCommandAddress() const override { return 4094; }
    int GetLastAddress() const override { return 4095; }
    int GetMailboxWords() const override { return 32; }
    int GetWordsPerValue() const override { return 1; }
    int GetBootType() const override { return 3; }
    int GetLoadMode() const override { return 2; }

    std::string GetDeviceName() const override;
    uint16_t ReadDprRaw(int address, uint16_t* value, bool force) override;
    uint16_t WriteDprRaw(int address, uint16_t value, bool force) override;
    uint16_t TestDualPort() override;
    // The card's 128-byte information block (serial number, names).
    uint16_t GetCardInfo(uint8_t block[128]);
};

class CNextMovePC : public CNMBase {
public:
    CNextMovePC(int unused, int card_address);

    CController& Inner() { return *inner_; }

    uint16_t Transact(const ControllerRequest& r, int) override { return inner_->Transact(r, 0); }
    uint16_t Open() override { return inner_->Open(); }
    uint16_t Close() override { return inner_->Close(); }
    uint16_t IsCardPresent(int16_t* p) override { return inner_->IsCardPresent(p); }
    uint16_t ReadDprRaw(int a, uint16_t* v, bool f) override { return inner_->ReadDprRaw(a, v, f); }
    uint16_t WriteDprRaw(int a, uint16_t v, bool f) override { return inner_->WriteDprRaw(a, v, f); }
    uint16_t ReadDpr(int a, uint32_t* v) override { return inner_->ReadDpr(a, v); }
    uint16_t WriteDpr(int a, uint32_t v) override { return inner_->WriteDpr(a, v); }
    uint16_t ReadConsoleByte(uint8_t* c) override { return inner_->ReadConsoleByte(c); }
    uint16_t WriteConsoleByte(uint8_t c) override { return inner_->WriteConsoleByte(c); }
    uint16_t ResetCard(int t) override { return inner_->ResetCard(t); }
    uint16_t LoadCoffFile(const std::filesystem::path& p, int m) override { return inner_->LoadCoffFile(p, m); }
    uint16_t StartFirmware() override { return inner_->StartFirmware(); }
    uint16_t DownloadProgram(const std::filesystem::path& p, int m, LineCallback l, CancelCallback c, int32_t* n,
                             ProgressWindow w) override {
        return inner_->DownloadProgram(p, m, std::move(l), std::move(c), n, w);
    }
    uint16_t UploadProgram(const std::filesystem::path& p, int m, LineCallback l, CancelCallback c,
                           ProgressWindow w) override {
        return inner_->UploadProgram(p, m, std::move(l), std::move(c), w);
    }

private:
    std::unique_ptr<CController> inner_;
};

}  // namespace nextmove
