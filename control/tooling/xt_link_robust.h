#pragma once
// The turret board's link over a real serial port: [XTSettings] "ATCPort"
// (default 2, kept in 1..255) names the port, [SerialPorts] "COM<n>" its
// device; 19200 baud, 8 data bits, no parity, 1 stop bit, raw, no flow
// control, reads that wait at most 50 ms. Every exchange is tried three
// times with a resynchronisation after each failed attempt.

#include <string>

#include "control/tooling/xt_link.h"
#include "platform/serial/serial_port.h"

class CAtcXTCommRobust : public CAtcXTComm {
public:
    ~CAtcXTCommRobust() override;

    int Open(XtLinkOwner* owner) override;
    int Close() override;
    int SendCommand(const XtCommand& command) override;
    int SendQuery(XtQuery& query) override;
    int Resync() override;
    int ReadByte(uint8_t& out) override;
    int WriteByte(uint8_t byte) override;

    bool IsOpen() const { return open_; }
    // The port's device, as Open found it.
    const std::string& Device() const { return device_; }

    int acknowledgeTimeoutMs = 1000;
    int resyncTimeoutMs = 1000;
    int replyTimeoutMs = 1000;

    static constexpr int kReadWaitMs = 50;
    static constexpr int kEchoWaitMs = 1000;
    static constexpr int kAttempts = 3;
    // The longest a discard reads before it takes the board for babbling:
    // twice the 1024-byte input queue at 19200 baud drains in about 1 s.
    static constexpr int kDiscardLimitMs = 1000;

protected:
    bool DiscardInput() override;

private:
    bool Usable() const;
    // The next byte within `ms`; false on time-out or when the board goes offline.
    bool WaitByte(uint8_t& out, int ms);
    // Waits for `wanted`, skipping other bytes; false on `kXtReject`, time-out or offline.
    bool WaitFor(uint8_t wanted, int ms);
    bool TryCommand(const XtCommand& command);
    bool TryQuery(XtQuery& query);
    // After a failed attempt: 0 to try again, else the answer.
    int AfterFailure(int attempt);

    platform::SerialPort port_;
    bool open_ = false;
    std::string device_;
};
