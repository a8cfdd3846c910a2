#pragma once
// The readout's subscription to the position server. The server owns it once
// subscribed; the update thread calls OnChanged on every cycle, which
// formats the changed axes and hands the texts to the windows through
// queued calls (the windows live on the user-interface thread).
//
// The windows are kept apart from the subscription because the server
// deletes a dead client on whatever thread publishes next, and a widget may
// only be destroyed on the user-interface thread.

#include <QPointer>
#include <mutex>

#include "control/kernel/machine/position_server.h"
#include "control/panels/position/pos_texts.h"

class CWndPosView;
class CWndPosAll;
class QObject;

class CPosViewClient : public CPosClient {
public:
    explicit CPosViewClient(const PosDisplayFormat& format);

    // Takes the unit suffixes (translated), then the base's attachment.
    int OnAttach(int axisCount, const char* axisLetters, const void* p1, const void* p2, const void* p3,
                 const void* p4) override;
    int OnChanged() override;
    // Slot 3 of the client interface: the readout answers 0.
    int OnSlot3() { return 0; }

    // Where the texts go; any may be null. Set on the user-interface thread.
    void SetWindows(CWndPosView* readout, CWndPosAll* table);
    void SetEmulationScreen(QObject* screen);
    // The windows are going away: no more hand-overs, and the server may
    // delete this subscription.
    void Detach();

    // The current texts (for the update thread and tests).
    const PositionTexts& Texts() const { return texts_; }
    PositionServer* Server() const { return server_; }

private:
    uint8_t TakeMask();
    void HandOver(uint8_t mask);

    PositionTexts texts_;
    std::mutex windowsLock_;
    CWndPosView* readout_ = nullptr;
    CWndPosAll* table_ = nullptr;
    QPointer<QObject> emulation_;
};

// Translates "in", "mm" and "deg" in section "DlgPositionsAll"; a
// translation replaces a default only with exactly as many letters.
void translate_unit_suffixes(PosDisplayFormat& format);
