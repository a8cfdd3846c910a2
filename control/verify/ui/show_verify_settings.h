#pragma once
// Verify Settings: runs the settings sheet over the profile's settings and
// applies what was accepted to the verification window.

#include <string>

class QWidget;
struct ControlContext;

namespace verify {

class CVerifyView;

struct VerifySettingsRequest {
    std::string profilePath;
    CVerifyView* view = nullptr;  // the verification window, if there is one
    ControlContext* context = nullptr;
    int axisCount = 3;
    bool automatic = false;    // the emulation: fit the zoom and accept
    bool lockedStock = false;  // the edition whose stock sizes are not edited
    QWidget* parent = nullptr;
};

// True when the sheet was accepted.
bool ShowVerifySettings(const VerifySettingsRequest& request);

}  // namespace verify
