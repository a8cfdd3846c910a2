#pragma once
// Where the managed fields find their numbers of decimals: [Defaults]
// ValueDispPrec (default 4) and AngleDispPrec (default 2) of the user's
// App.ini. Start-up names that file once the user's data folder is known.

#include <string>

struct DisplayPrecision {
    int value = 4;
    int angle = 2;
};

void set_user_settings_file(const std::string& path);
std::string user_settings_file();

// Read from the file on every call (the preferences may have changed it); the
// defaults while no file is named.
DisplayPrecision read_display_precision();
