#pragma once
// Cards reached through their dual-port memory: `CNMBase` gives the ISA
// card's constants and the mailbox protocol; `CNMStd` touches the card's
// dual-port image itself under the port lock instead of through the driver.

#include <memory>

#include "control/nextmove/controller.h"
#include "control/nextmove/wire/dpr_image.h"
#include "control/nextmove/wire/named_lock.h"

namespace nextmove {

class CNMBase : public CController {
public:
    int GetCommandAddress() const override { return 1022; }
    int GetLastAddress() const override { return 1023; }
    int GetMailboxWords() const override { return 16; }
    int GetWordsPerValue() const override { return 2; }
    int GetBootType() const override { return 0; }
    int GetLoadMode() const override { return 1; }

protected:
    CNMBase(int32_t class_code, int card_address);

    // A request through the mailbox at dual-port word 304 (mailbox.cpp).
    uint16_t TransactMailbox(const ControllerRequest& request);
    // Waits until the card clears `address`, watching its heartbeat.
    uint16_t WaitAcknowledge(int address, uint32_t timeout_ms);

private:
    uint16_t WaitChunkTaken(int address, uint32_t& heartbeat);
    uint16_t SendRequestChunks(const ControllerRequest& request, uint32_t total);
    uint16_t ReceiveReply(const ControllerRequest& request);
};

class CNMStd : public CNMBase {
public:
    CNMStd(int unused, int card_address);

    uint16_t Transact(const ControllerRequest& request, int flag) override;
    uint16_t Open() override { return kOk; }
    uint16_t Close() override { return kOk; }
    uint16_t IsCardPresent(int16_t* present) override;
    uint16_t ReadDprRaw(int address, uint16_t* value, bool force) override;
    uint16_t WriteDprRaw(int address, uint16_t value, bool force) override;

private:
    bool EnsureImage();

    NamedLock port_lock_;
    DprImage image_;
};

}  // namespace nextmove
