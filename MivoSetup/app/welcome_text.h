#pragma once
// The text of the Welcome page about the active configuration: its
// application name, serial number and where it lies.

#include <string>

namespace setup {

// "." and the rest of the folder from the data folder's last separator on
// (".\+SimMill3\#SIM0001\" on Windows, "./+SimMill3/#SIM0001/" here) when
// the configuration lies in the data folder (compared without case), else
// the folder's last name.
std::string configuration_location(const std::string& config_folder, const std::string& data_folder);

// [Settings] SN of the configuration's Machine.mcf; "Unknown" without one.
std::string configuration_serial(const std::string& config_folder);

struct WelcomeLabels {
    std::string currentConfiguration = "Current Configuration:";
    std::string locatedIn = "Located in:";
};

// The rich text of the page (HTML, in place of the original's RTF): the
// application name bold on a line of its own, then two lines with bold
// labels. Every inserted text is escaped, so a name holding "<" or "&"
// shows as it is.
std::string welcome_html(const std::string& app_name, const WelcomeLabels& labels, const std::string& serial,
                         const std::string& location);

}  // namespace setup
