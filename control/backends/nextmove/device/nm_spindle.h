#pragma once
// The spindle of a NextMove machine. The device makes one at construction
// (by the spindle section's "Technology") and drives every spindle request
// through it. `CNMSpindle` is the plain spindle: open loop (run and
// direction outputs plus the analogue output of the card axis after the
// linear axes) or closed loop (card axis 4 as a velocity axis).

#include <memory>
#include <string>

namespace nextmove {

class CNM;
struct NMConfig;

class CSpindle {
public:
    virtual ~CSpindle() = default;
    virtual int Initialize(const NMConfig& config) = 0;
    virtual void InstallHooks() {}
    // `value` is the device's drive value; `forward` is 1 while output 8
    // (reverse) is off.
    virtual int SetSpeed(int value, int forward) = 0;
    virtual int SupportsOrientation() = 0;
    virtual int SetPositionMode(int on) { return 1; }
    virtual int IsPositionMode() { return 0; }
    virtual void SetHomed(int on) {}
    virtual int IsHomed() { return 0; }
    virtual int GetAngle(double* angle, int degrees) { return 0; }
    // What the device's spindle home and angle moves need; the plain
    // spindle has none of it.
    virtual double HomeSpeed() const { return 0.0; }
    virtual double HomeRatioDivisor() const { return 1.0; }
    virtual double IndexOffset() const { return 0.0; }
    virtual double HomeOffset() const { return 0.0; }
    virtual int Flags() const { return 0; }
    // Flags bit 0: the homing found another index pulse than the right one.
    virtual void SetFlag0(bool) {}

    CNM* owner = nullptr;
};

// A spindle driven open loop (an analogue output) or closed loop (card
// axis 4 as a velocity axis); it cannot orient.
class CLoopSpindle : public CSpindle {
public:
    explicit CLoopSpindle(bool closed_loop) : closedLoop_(closed_loop) {}
    int SupportsOrientation() override { return 0; }
    bool closed_loop() const { return closedLoop_; }

protected:
    // Makes card axis 4 the closed-loop spindle's velocity axis.
    void ConfigureClosedLoopAxis();
    bool closedLoop_;
};

class CNMSpindle : public CLoopSpindle {
public:
    using CLoopSpindle::CLoopSpindle;
    int Initialize(const NMConfig& config) override;
    int SetSpeed(int value, int forward) override;
};

// Card axis 4 is the spindle's velocity axis in closed loop.
inline constexpr int kClosedLoopSpindleAxis = 4;

// The spindle's settings section: [Settings] "SpindleType" (default "Spindle").
std::string nm_spindle_section();
// The factory: the spindle kind named by that section's "Technology".
std::unique_ptr<CSpindle> nm_create_spindle(CNM& device);

}  // namespace nextmove
