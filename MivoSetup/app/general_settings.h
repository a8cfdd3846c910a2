#pragma once
// The general settings of the active configuration that the sheet loads
// before it opens and saves when it closes with OK.

#include <string>
#include <vector>

namespace setup {

class CTARKSetupApp;

struct GeneralSettings {
    int runOffline = 0;
    double defaultLFactor = -1.0;
    double defaultRunFeed = 10.0;  // inches per minute
    double maxArcRadiiDif = 0.002;
    int maxSubDepth = 20;
    int maxSubs = 20;
    int valueDispPrec = 4;
    double shaftHeight = 1.0;

    bool operator==(const GeneralSettings&) const = default;
};

// Whether the machine type is the one whose tools have a shaft height
// ("ZAZI"), and whether it is a lathe ("LATHE", "Divuz"), without case.
bool has_shaft_height(const std::string& machine_type);
bool is_lathe(const std::string& machine_type);

// Reads the values and sets inch_units from the setting Units.
GeneralSettings load_general_settings(const CTARKSetupApp& app);

// Writes the values after OK: the layers of the new RunOffline first, so
// the layer values go where the next start reads them; Units from
// inch_units. The files that could not be written, each named once.
std::vector<std::string> save_general_settings(CTARKSetupApp& app, const GeneralSettings& values);

// One message naming the files of a save that did not land; nothing when
// the list is empty.
void report_unwritten_files(const std::vector<std::string>& files);

}  // namespace setup
