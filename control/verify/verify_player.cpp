/*
 * Keeps copies of a player's settings and tool and borrows its window; Open here leaves the opened
 * flag untouched.
 */
#include "control/verify/verify_player.h"

namespace verify {

void CVerifyPlayer::CopySetup(const VerifySettings& settings) {
    settings_ = settings;
    changed_ = true;
}

void CVerifyPlayer::SetInitialTool(const ToolValues& tool) {
    initialTool_ = tool;
    changed_ = true;
}

int CVerifyPlayer::Open(PlayerWindow* window) {
    window_ = window;
    return 1;
}

}  // namespace verify
