#pragma once
// Facts about the running program that it publishes: the operating system
// in the log at start, and its process id for the e-learning agent.

#include <string>

// The description written to the log at start ("Linux 6.1.0 #1 SMP ... x86_64").
std::string os_version_text();
void log_os_version();

// The value name under which the process id is published: "MIVO", then "F"
// with the control-panel emulation installed, "B" in the base edition.
std::string process_id_value_name(bool fanuc, bool baseEdition);
// Writes the process id into the user's registry; 1 when written.
int publish_process_id(bool fanuc, bool baseEdition);

inline constexpr const char* kProcessIdKey = "SOFTWARE\\AppDataLow\\Software\\Corvane\\TovelAgent\\AppProcessID";
