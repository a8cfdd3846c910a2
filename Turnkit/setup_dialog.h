#pragma once
// The set-up dialog as the library's Setup members run it. The dialog
// itself lives in the user interface; a program installs the factory that
// makes it (TurnkitSetSetupDialogFactory). With no factory installed the
// set-up acts as cancelled.

#include <cstdint>
#include <memory>
#include <string>

#include "Turnkit/interfaces.h"

namespace turnkit {

// A tool material as the set-up dialogs edit it.
struct MaterialEntry {
    std::string name;
    std::int32_t category = 0;  // 0 HSS, 1 carbide
    double factor = 1.0;
};

struct SetupRequest {
    std::int32_t parent_window = 0;  // a window handle id of the handle table
    std::int32_t max_stations = 8;
    bool units_inch = true;
    std::int16_t initial_tool = 0;
    std::shared_ptr<ITToolLibrary> working;  // a copy of the library that the dialog edits
    std::shared_ptr<ITToolLibrary> library;  // the library being set up
    std::shared_ptr<ITTool> foreign_tool;    // none unless given
    bool use_position = false;               // show "Use Current Position"
    double pos_z = 0.0;
    double pos_x = 0.0;
};

class SetupDialog {
public:
    virtual ~SetupDialog() = default;
    // Runs modally; true for OK with the selected tool number (negative when
    // the foreign tool was selected), false for cancel.
    virtual bool run(SetupRequest& request, std::int16_t* selected_tool) = 0;
};

using SetupDialogFactory = std::unique_ptr<SetupDialog> (*)();

}  // namespace turnkit
