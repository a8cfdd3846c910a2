/*
 * Picks the AudioOutput by a single probe of Qt's device list at the time of the call; the choice
 * is not revisited here.
 */
#include "control/services/sound/machine_audio.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>

#include "control/services/sound/qt_audio_output.h"
#include "control/services/sound/sound_server_messages.h"
#include "platform/log/logger.h"

std::unique_ptr<AudioOutput> make_machine_audio() {
    // The probe asks the sound server, which may not be there.
    install_sound_server_message_filter();
    // Without an application object the device list is not asked and the silent output is
    // returned.
    if (QCoreApplication::instance() != nullptr && !QMediaDevices::audioOutputs().isEmpty())
        return std::make_unique<QtAudioOutput>();
    platform::log_message(platform::LOG_WARNING, "No audio output device: sounds of NC programs are not played");
    return std::make_unique<SilentAudio>();
}
