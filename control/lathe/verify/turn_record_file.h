#pragma once
// A lathe's verification file read back outside the window: its records
// listed as text, or replayed into a turning picture (verifyncp --lathe).

#include <cstdio>
#include <string>

namespace lathe_verify {

// One line a record; false with `error` set when the file cannot be read or
// holds a record that cannot be replayed.
bool dump_turn_records(const std::string& path, std::FILE* out, std::string& error);
// The picture of the whole recording, `width` x `height`, with the settings
// of section "Verify" of `profile` (empty: the defaults), saved as a PNG.
bool render_turn_recording(const std::string& path, const std::string& png, int width, int height,
                           const std::string& profile, std::string& error);

}  // namespace lathe_verify
