#pragma once
// Qt Multimedia's PulseAudio backend writes to standard error when no sound
// server runs ("PulseAudioService: pa_context_connect() failed" and its
// kin). On a machine without sound that is no fault of the program: these
// lines go to the program log instead, the first one only, as a verbose
// entry; every other Qt message passes on as before.

#include <string>

// Puts the filter in front of the handler in force (a second call changes
// nothing while the filter is still in front); call on the user-interface
// thread before the audio devices are probed.
void install_sound_server_message_filter();

// The filter's decision, for the tests: true when `text` is a message of
// the sound server's client that the program keeps off standard error.
bool is_sound_server_message(const std::string& text);
