/*
 * Moves the verification settings between the application profile and their in-memory objects.
 * Loading parses the profile and gives each value a fallback; saving turns the fields into text
 * edits, hands them over in one batch and returns the writer's result. The stock has two stored
 * forms, chosen by the axis count, so Load and Save need the same count to find each other's keys.
 * Player options go to the section named by the virtual Section(), which lets the shared options
 * land beside a derived type's own.
 */
#include "control/verify/verify_settings.h"

#include <cstdio>
#include <vector>

#include "platform/profile/profile.h"
#include "platform/profile/profile_file.h"

namespace verify {
namespace {

constexpr const char* kSection = "Verify";
constexpr uint32_t kSpeedDelays[] = {2000, 1024, 512, 256, 128, 64, 32, 16, 8, 4, 2, 1, 0};

// %g keeps six significant digits, so 1234.5678 is stored as 1234.57.
std::string g_text(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string vec_text(const Vec3& v) { return g_text(v[0]) + "," + g_text(v[1]) + "," + g_text(v[2]); }

void read_vec(const platform::ProfileFile& file, const char* key, Vec3& v, const Vec3& fallback) {
    file.GetVec3(kSection, key, v.data(), fallback.data());
}

platform::ProfileEdit edit(const char* section, const char* key, std::string value) {
    return {section, std::string(key), std::move(value)};
}

}  // namespace

// Out-of-range indexes are clamped before the table is read: -3 gives 2000 ms, 5 gives 64 ms, and
// 12 or more gives no pause.
uint32_t speed_delay_ms(int speedIndex) {
    const int i = speedIndex < kSlowestSpeed ? kSlowestSpeed : speedIndex > kFastestSpeed ? kFastestSpeed : speedIndex;
    return kSpeedDelays[i];
}

void VerifySettings::Load(const std::string& profile, int axisCount) {
    // Fallbacks come from a fresh object, so they are the header's initial values and not what
    // this object held before the call.
    const VerifySettings d;
    const platform::ProfileFile file(profile);
    read_vec(file, "StockOrigin", stockOrigin, d.stockOrigin);
    if (axisCount == 3) {
        read_vec(file, "StockDim", stockSize, d.stockSize);
        read_vec(file, "SpacerDim", spacerSize, d.spacerSize);
    } else {
        double cyl[2] = {2, 1};
        const std::string value = file.GetString(kSection, "StockDimCyl", "");
        // Both numbers must parse. A lone "4" would already have overwritten the length, so both
        // are put back to 2 and 1.
        if (std::sscanf(value.c_str(), "%lf,%lf", &cyl[0], &cyl[1]) != 2) cyl[0] = 2, cyl[1] = 1;
        // The diameter fills both cross dimensions: "4,2" becomes {4, 2, 2}. The spacer keeps its
        // current value on this path.
        stockSize = {cyl[0], cyl[1], cyl[1]};
    }
    read_vec(file, "InitToolPos", initialToolPos, d.initialToolPos);
    viewTheta = file.GetDouble(kSection, "ViewTheta", d.viewTheta);
    viewPhi = file.GetDouble(kSection, "ViewPhi", d.viewPhi);
    read_vec(file, "ViewOrigin", viewOrigin, d.viewOrigin);
    viewScale = file.GetDouble(kSection, "ViewScale", d.viewScale);
    playerType = file.GetInt(kSection, "PlayerType", d.playerType);
    relativeScale = file.GetDouble(kSection, "ViewScaleRelative", d.relativeScale);
    // Stored as read, without a range check; speed_delay_ms does the clamping when the index is
    // used.
    speedIndex = file.GetInt(kSection, "SpeedIndex", d.speedIndex);
}

bool VerifySettings::Save(const std::string& profile, int axisCount) const {
    std::vector<platform::ProfileEdit> edits = {
        edit(kSection, "StockOrigin", vec_text(stockOrigin)),
        edit(kSection, "InitToolPos", vec_text(initialToolPos)),
        edit(kSection, "ViewTheta", g_text(viewTheta)),
        edit(kSection, "ViewPhi", g_text(viewPhi)),
        edit(kSection, "ViewOrigin", vec_text(viewOrigin)),
        edit(kSection, "ViewScale", g_text(viewScale)),
        edit(kSection, "PlayerType", std::to_string(playerType)),
        edit(kSection, "ViewScaleRelative", g_text(relativeScale)),
        edit(kSection, "SpeedIndex", std::to_string(speedIndex)),
    };
    if (axisCount == 3) {
        edits.push_back(edit(kSection, "StockDim", vec_text(stockSize)));
        edits.push_back(edit(kSection, "SpacerDim", vec_text(spacerSize)));
    } else {
        // The third component is left out because Load rebuilds it from the diameter.
        edits.push_back(edit(kSection, "StockDimCyl", g_text(stockSize[0]) + "," + g_text(stockSize[1])));
    }
    return platform::write_private_profile_batch(edits, profile);
}

void VerifySetupPlayer::Load(const std::string& profile) {
    const platform::ProfileFile file(profile);
    // Any nonzero number counts as on and is normalised to 1.
    autoRefresh = file.GetInt(Section(), "AutoRefresh", 1) ? 1 : 0;
    updateSpeed = file.GetInt(Section(), "UpdateSpeed", 10);
}

bool VerifySetupPlayer::Save(const std::string& profile) const {
    const std::vector<platform::ProfileEdit> edits = {
        edit(Section(), "AutoRefresh", autoRefresh ? "1" : "0"),
        edit(Section(), "UpdateSpeed", std::to_string(updateSpeed)),
    };
    return platform::write_private_profile_batch(edits, profile);
}

void VerifySetupCLine::Load(const std::string& profile) {
    const platform::ProfileFile file(profile);
    const VerifySetupCLine d;
    showTool = file.GetInt(Section(), "ShowTool", d.showTool);
    showRapid = file.GetInt(Section(), "ShowRapid", d.showRapid);
    toolColor = static_cast<uint32_t>(file.GetLong(Section(), "ToolColor", d.toolColor));
    linearColor = static_cast<uint32_t>(file.GetLong(Section(), "LinearColor", d.linearColor));
    rapidColor = static_cast<uint32_t>(file.GetLong(Section(), "RapidColor", d.rapidColor));
    stockColor = static_cast<uint32_t>(file.GetLong(Section(), "StockColor", d.stockColor));
    bkColor = static_cast<uint32_t>(file.GetLong(Section(), "BkColor", d.bkColor));
    // The qualified name calls the base version directly; a plain Load would call this override
    // again without end. Section() still resolves to the derived class there.
    VerifySetupPlayer::Load(profile);
}

bool VerifySetupCLine::Save(const std::string& profile) const {
    const std::vector<platform::ProfileEdit> edits = {
        edit(Section(), "ShowTool", std::to_string(showTool)),
        edit(Section(), "ShowRapid", std::to_string(showRapid)),
        edit(Section(), "ToolColor", std::to_string(toolColor)),
        edit(Section(), "LinearColor", std::to_string(linearColor)),
        edit(Section(), "RapidColor", std::to_string(rapidColor)),
        edit(Section(), "StockColor", std::to_string(stockColor)),
        edit(Section(), "BkColor", std::to_string(bkColor)),
    };
    const bool own = platform::write_private_profile_batch(edits, profile);
    // The base save stands first so that it runs even when the first batch failed; with the
    // operands swapped, && would skip it. True means both batches succeeded.
    return VerifySetupPlayer::Save(profile) && own;
}

}  // namespace verify
