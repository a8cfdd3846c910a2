#pragma once
// The audio output of this machine: the Qt player where an audio output
// device exists, the silent output (with a log line) where none does. Call
// on the user-interface thread once the application object exists; the
// output belongs to that thread and is destroyed there, after the sound
// thread has let it go (sound_set_audio(nullptr)).

#include <memory>

class AudioOutput;

std::unique_ptr<AudioOutput> make_machine_audio();
