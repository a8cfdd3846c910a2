#include "control/shell/sound/machine_audio.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>

#include "control/shell/sound/qt_audio_output.h"
#include "platform/log/logger.h"

std::unique_ptr<AudioOutput> make_machine_audio() {
    // The application is tested first, so Qt is asked for devices only when it is running.
    if (QCoreApplication::instance() != nullptr && !QMediaDevices::audioOutputs().isEmpty())
        return std::make_unique<QtAudioOutput>();
    platform::log_message(platform::LOG_WARNING, "No audio output device: sounds of NC programs are not played");
    return std::make_unique<SilentAudio>();
}
