#pragma once
// The serial link to the turret changer's controller board. The board takes
// one-byte command codes with up to four argument bytes and an XOR checksum,
// confirmed by an acknowledge handshake; queries send their code twice and
// get a fixed-length reply with a checksum; a lost frame is recovered by the
// resynchronisation "PPPPPZ". In command mode the board echoes every byte,
// in terminal mode it talks plain text to the terminal window.
//
// One re-entrant lock serialises every exchange: the status worker, the
// NextMove polling thread and the user-interface thread share the link.

#include <atomic>
#include <cstdint>
#include <mutex>

// Answers of the exchanges (the changer's error codes).
enum XtError : int {
    XT_OK = 0,
    XT_OPEN_FAILED = 1,
    XT_LINK_LOST = 2,
    XT_FIRMWARE = 3,
    XT_COMMAND_FAILED = 4,
    XT_OFFLINE = 5,
};

struct XtCommand {
    uint8_t code = 0;
    uint8_t args[4] = {};
    int count = 0;  // 0..4
};

struct XtQuery {
    uint8_t code = 0;
    uint8_t* reply = nullptr;
    int length = 0;
};

// What the link asks of the changer that opened it.
class XtLinkOwner {
public:
    virtual ~XtLinkOwner() = default;
    // Set while the board is unpowered: every wait ends at once.
    virtual bool IsOffline() const = 0;
    // The firmware version the changer expects (the simulated board's answer).
    virtual uint16_t ExpectedVersion() const = 0;
    // Sees an error before it is answered; returns the code to answer.
    virtual int OnLinkError(int code) { return code; }
};

inline constexpr uint8_t kXtAccept = 0xAA;
inline constexpr uint8_t kXtReject = 0x55;
inline constexpr uint8_t kXtEnterCommandMode = 0xF0;
inline constexpr uint8_t kXtLeaveCommandMode = 0xF1;

class CAtcXTComm {
public:
    virtual ~CAtcXTComm() = default;

    virtual int Open(XtLinkOwner* owner) = 0;
    virtual int Close() = 0;
    virtual int SendCommand(const XtCommand& command) = 0;
    virtual int SendQuery(XtQuery& query) = 0;
    virtual int Resync() = 0;
    virtual int ReadByte(uint8_t& out) = 0;
    virtual int WriteByte(uint8_t byte) = 0;
    // Puts the board into command mode (echo checked from then on); with
    // `force` even when the link believes it is already there.
    virtual int EnterCommandMode(bool force);
    // Puts the board into terminal mode.
    virtual int LeaveCommandMode(bool force);

    bool InCommandMode() const { return commandMode_; }
    std::recursive_mutex& Lock() { return lock_; }

protected:
    // Drops what the board sent unasked (nothing on the simulated link);
    // false when the line would not fall silent (a board that babbles).
    virtual bool DiscardInput() { return true; }

    std::recursive_mutex lock_;
    // Read by the status worker without the link lock, to skip a poll.
    std::atomic<bool> commandMode_{false};
    XtLinkOwner* owner_ = nullptr;
};

// A board that answers every exchange without hardware: its firmware is the
// version the changer expects, its status the safe state with "ready".
class CAtcXTCommSim : public CAtcXTComm {
public:
    int Open(XtLinkOwner* owner) override {
        owner_ = owner;
        return XT_OK;
    }
    int Close() override { return 1; }
    int SendCommand(const XtCommand&) override { return XT_OK; }
    int SendQuery(XtQuery& query) override;
    int Resync() override { return 1; }
    int ReadByte(uint8_t&) override { return 0; }
    int WriteByte(uint8_t) override { return 0; }
};
