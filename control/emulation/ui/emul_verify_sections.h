#pragma once
// The verify view's settings under the emulation's own profile sections
// ("EmulVerify", "EmulVerifyCLine", "EmulVerifySolid"), so that the GRAPH
// screen's view never disturbs the main program's "Verify" sections.

#include <string>

namespace verify {
class VerifySession;
}

namespace emul {

inline constexpr const char* kEmulVerifySection = "EmulVerify";
inline constexpr const char* kEmulVerifyCLineSection = "EmulVerifyCLine";
inline constexpr const char* kEmulVerifySolidSection = "EmulVerifySolid";

bool save_emul_verify_sections(verify::VerifySession& session, const std::string& profile);
// Loads the three sections into the session (values missing there keep
// the session's), the speed index 12; unless the application is starting,
// the player switches when the loaded type differs, then the path replays.
void load_emul_verify_sections(verify::VerifySession& session, const std::string& profile, bool appStarting);

}  // namespace emul
