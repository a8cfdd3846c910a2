#pragma once
// The verification settings of the application profile: the stock, the
// initial tool position and the view (section "Verify"), and the options of
// the centre-line ("VerifyCLine") and solid ("VerifySolid") players.

#include <array>
#include <cstdint>
#include <string>

namespace verify {

using Vec3 = std::array<double, 3>;

enum PlayerType : int32_t { PLAYER_SOLID = 1, PLAYER_CENTERLINE = 2 };
constexpr int kSlowestSpeed = 0;
constexpr int kFastestSpeed = 12;

struct VerifySettings {
    Vec3 stockOrigin{0, 0, 0};
    Vec3 stockSize{3, 2, 1.5};
    Vec3 spacerSize{0, 0, 1};
    Vec3 initialToolPos{0, 0, 0};
    double viewTheta = 60;
    double viewPhi = 60;
    Vec3 viewOrigin{88, 72, 1};
    double viewScale = 48;
    int32_t playerType = PLAYER_SOLID;
    double relativeScale = 0.8;
    int32_t speedIndex = 5;

    // `axisCount`: machines without three axes keep a cylinder stock
    // ("StockDimCyl": length and diameter).
    void Load(const std::string& profile, int axisCount = 3);
    bool Save(const std::string& profile, int axisCount = 3) const;
};

// The replay pause of a speed index (clamped to 0..12), in milliseconds.
uint32_t speed_delay_ms(int speedIndex);

class VerifySetupPlayer {
public:
    virtual ~VerifySetupPlayer() = default;
    virtual void Load(const std::string& profile);
    virtual bool Save(const std::string& profile) const;
    virtual const char* Section() const = 0;

    int32_t autoRefresh = 1;
    int32_t updateSpeed = 10;
};

// Colours are Windows colour values: red in the low byte.
class VerifySetupCLine : public VerifySetupPlayer {
public:
    void Load(const std::string& profile) override;
    bool Save(const std::string& profile) const override;
    const char* Section() const override { return "VerifyCLine"; }

    int32_t showTool = 1;
    int32_t showRapid = 1;
    uint32_t toolColor = 32896;
    uint32_t linearColor = 13158400;
    uint32_t rapidColor = 0;
    uint32_t stockColor = 255;
    uint32_t bkColor = 8421440;
};

class VerifySetupSolid : public VerifySetupPlayer {
public:
    const char* Section() const override { return "VerifySolid"; }
};

}  // namespace verify
