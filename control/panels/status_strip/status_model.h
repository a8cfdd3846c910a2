#pragma once
// What the status strip shows of the feed and the spindle, with the
// overrides applied. Called on the position display's update thread; the
// strip hands the texts to its labels on the user-interface thread.

#include <mutex>
#include <optional>
#include <string>

struct ControlContext;

class MachineStatusModel {
public:
    // "%.1lf" of the feed in effect.
    std::string FeedText(ControlContext* ctx, double feed, int rapid);
    // "%d" of the spindle speed in effect, within the machine's limits.
    std::string SpindleText(ControlContext* ctx, double speed);

    struct Refresh {
        std::optional<std::string> feed, spindle;
    };
    // Shows the remembered values again when an override changed.
    Refresh OnRefresh(ControlContext* ctx);

private:
    std::string FeedMoveText(ControlContext* ctx, double feed);
    std::string SpindleTextLocked(ControlContext* ctx, double speed);
    static double FeedFactor(const ControlContext* ctx);

    std::mutex lock_;
    double lastFeed_ = 0;
    double lastFeedFactor_ = 1.0;
    bool lastWasFeedMove_ = true;
    double lastSpindle_ = 0;
    double lastSpindleOverride_ = 1.0;
};
