#pragma once
// The registry of state displays. It keeps the values as it saw them last,
// compares the control context with them on every update and calls each
// display active in the current mode once per changed value.
//
// Threads: Update runs on the position display's update thread every 100 ms;
// AddDisplay, RemoveDisplay and SetMode on the user-interface thread; the
// forced comparison after a unit change on whichever thread changed the
// unit. The display list is copied under the registry's lock and the
// displays are called with no lock held, so a display may register or
// unregister (itself or another) from inside a notification. RemoveDisplay
// called from another thread waits until a notification walk in progress
// has finished, so once it returns the display is never called again and
// may be destroyed.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "control/panels/observers/info_display.h"
#include "control/panels/observers/info_values.h"

class CInfoManager {
public:
    CInfoManager();
    CInfoManager(const CInfoManager&) = delete;
    CInfoManager& operator=(const CInfoManager&) = delete;

    void Reset();
    int AddDisplay(ControlContext* ctx, CInfoDisplay* display);
    int RemoveDisplay(CInfoDisplay* display);
    void SetMode(ControlContext* ctx, int mode);
    int Mode() const;
    void Update(ControlContext* ctx);
    void CompareAndNotify(ControlContext* ctx, int force);

    std::size_t DisplayCount() const;

private:
    // A walk over a snapshot of the list; counted so RemoveDisplay can wait.
    class Walk;
    std::vector<CInfoDisplay*> Snapshot() const;
    bool StillRegistered(CInfoDisplay* display) const;
    void Notify(CInfoDisplay* display, const InfoChanges& changes, bool force) const;

    mutable std::mutex lock_;
    std::condition_variable walkEnded_;
    std::vector<CInfoDisplay*> displays_;
    std::vector<std::thread::id> walkers_;  // threads inside a notification walk
    int mode_ = INFO_MODE_IDLE;
    bool refreshPending_ = true;

    std::mutex compareLock_;  // guards the last seen values
    InfoSnapshot lastSeen_;
};
