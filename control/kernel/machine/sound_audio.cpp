/*
 * Refuses every wave or CD at opening, after logging a warning, so the sound thread finishes the
 * request without playing.
 */
#include "control/kernel/machine/sound_audio.h"

#include "platform/log/logger.h"

bool SilentAudio::OpenWave(const std::string& file) {
    platform::log_message(platform::LOG_WARNING, "No audio device: the sound \"" + file + "\" is not played");
    return false;
}

bool SilentAudio::OpenCd() {
    platform::log_message(platform::LOG_WARNING, "No CD audio device is present: the CD track is not played");
    return false;
}
