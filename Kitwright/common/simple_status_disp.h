#pragma once
// The progress window of the utilities' long operations, made on the stack
// of the operation. It follows the progress rule of the operator windows
// (nothing within the first second, nothing once past 80 percent) and keeps
// the interface alive by processing pending events at each update.

#include <string>

#include "control/panels/progress/progress_status.h"

class CSimpleStatusDisp {
public:
    explicit CSimpleStatusDisp(const std::string& text = {});
    ~CSimpleStatusDisp();
    CSimpleStatusDisp(const CSimpleStatusDisp&) = delete;
    CSimpleStatusDisp& operator=(const CSimpleStatusDisp&) = delete;

    // Shows the window at once (unless the last percentage is past 80).
    void ShowNow();
    // A given text becomes pending; the window comes up when the rule lets
    // it, and shows the percentage and the pending text.
    void Update(int percent, const char* text = nullptr);
    // Shown at the next update.
    void SetText(const std::string& text);

    CDlgStatus* Window() const { return status_.dialog; }
    bool Stopped() const { return status_.cancelled != 0; }

private:
    void ShowPendingText();

    ProgressStatus status_;
    std::string pending_;
    bool text_pending_ = false;
    int last_percent_ = 0;
};
