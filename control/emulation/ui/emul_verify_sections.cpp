/*
 * Moves the verify view's settings between a VerifySession and the emulation's own sections of a
 * profile file. The two derived setup types change only the section name, so the inherited Load
 * and Save do the work while the session's own objects keep their sections. Saving copies the
 * setups under the session's lock and then writes the file. Loading reads into local copies, puts
 * them into the session under the lock and, once a player exists, switches its type if needed and
 * replays the path.
 */
#include "control/emulation/ui/emul_verify_sections.h"

#include <cstdio>
#include <mutex>

#include "control/emulation/core/emul_graph_geometry.h"
#include "control/verify/verify_session.h"
#include "control/verify/verify_settings.h"
#include "platform/profile/profile_file.h"

namespace emul {
namespace {

// The players' own Load and Save, pointed at the emulation's sections.
class EmulCLine : public verify::VerifySetupCLine {
public:
    const char* Section() const override { return kEmulVerifyCLineSection; }
};
class EmulSolid : public verify::VerifySetupSolid {
public:
    const char* Section() const override { return kEmulVerifySolidSection; }
};

// Writes three numbers separated by blanks, each with up to six significant digits, so finer
// detail is lost in the profile.
std::string vec_text(const verify::Vec3& v) {
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g", v[0], v[1], v[2]);
    return text;
}

bool save_view(const verify::VerifySettings& s, const platform::ProfileFile& file) {
    const char* section = kEmulVerifySection;
    // The write stands before && ok on the lines that follow, so a failed write does not stop the
    // later ones, yet the result still reports it.
    bool ok = file.WriteString(section, "StockOrigin", vec_text(s.stockOrigin).c_str());
    ok = file.WriteString(section, "InitToolPos", vec_text(s.initialToolPos).c_str()) && ok;
    ok = file.WriteString(section, "ViewOrigin", vec_text(s.viewOrigin).c_str()) && ok;
    ok = file.WriteDouble(section, "ViewTheta", s.viewTheta) && ok;
    ok = file.WriteDouble(section, "ViewPhi", s.viewPhi) && ok;
    ok = file.WriteDouble(section, "ViewScale", s.viewScale) && ok;
    ok = file.WriteDouble(section, "ViewScaleRelative", s.relativeScale) && ok;
    ok = file.WriteInt(section, "PlayerType", s.playerType) && ok;
    return file.WriteInt(section, "SpeedIndex", s.speedIndex) && ok;
}

void load_view(verify::VerifySettings& s, const platform::ProfileFile& file) {
    const char* section = kEmulVerifySection;
    // The values on entry serve as defaults, so a key missing from the profile leaves its setting
    // unchanged. SpeedIndex is not read here because the caller sets a fixed speed.
    const verify::VerifySettings d = s;
    file.GetVec3(section, "StockOrigin", s.stockOrigin.data(), d.stockOrigin.data());
    file.GetVec3(section, "InitToolPos", s.initialToolPos.data(), d.initialToolPos.data());
    file.GetVec3(section, "ViewOrigin", s.viewOrigin.data(), d.viewOrigin.data());
    s.viewTheta = file.GetDouble(section, "ViewTheta", d.viewTheta);
    s.viewPhi = file.GetDouble(section, "ViewPhi", d.viewPhi);
    s.viewScale = file.GetDouble(section, "ViewScale", d.viewScale);
    s.relativeScale = file.GetDouble(section, "ViewScaleRelative", d.relativeScale);
    s.playerType = file.GetInt(section, "PlayerType", d.playerType);
}

}  // namespace

// Returns false for an empty profile name or when a write fails; the three parts are all attempted
// in either case.
bool save_emul_verify_sections(verify::VerifySession& session, const std::string& profile) {
    if (profile.empty()) return false;
    const platform::ProfileFile file(profile.c_str());
    EmulCLine cline;
    EmulSolid solid;
    {
        std::lock_guard guard(session.Lock());
        // Assigning through the base type copies the settings only; the local object keeps its own
        // Section and so saves under the emulation's name.
        static_cast<verify::VerifySetupCLine&>(cline) = session.CLine();
        static_cast<verify::VerifySetupSolid&>(solid) = session.Solid();
    }
    bool ok = save_view(session.Settings(), file);
    ok = cline.Save(profile) && ok;
    return solid.Save(profile) && ok;
}

void load_emul_verify_sections(verify::VerifySession& session, const std::string& profile, bool appStarting) {
    if (profile.empty()) return;
    const platform::ProfileFile file(profile.c_str());
    const int remembered = session.Settings().playerType;
    EmulCLine cline;
    EmulSolid solid;
    // The copies start from the session's values, so that a value missing from the profile keeps
    // what the session had.
    static_cast<verify::VerifySetupCLine&>(cline) = session.CLine();
    static_cast<verify::VerifySetupSolid&>(solid) = session.Solid();
    cline.Load(profile);
    solid.Load(profile);
    {
        std::lock_guard guard(session.Lock());
        load_view(session.Settings(), file);
        session.CLine() = cline;
        session.Solid() = solid;
    }
    session.SetSpeedIndex(kGraphSpeedIndex);
    if (appStarting || !session.Player()) return;
    const int loaded = session.Settings().playerType;
    if (loaded != remembered) {
        // The loaded type has already overwritten the session's. The old one is put back first so
        // that SetPlayerType sees a real change, for example from 0 to 1.
        session.Settings().playerType = remembered;
        session.SetPlayerType(loaded);
    }
    // The settings reach the player before the replay is requested, so the path is drawn with the
    // loaded values.
    session.ApplySettingsToPlayer();
    session.RequestReplay();
}

}  // namespace emul
