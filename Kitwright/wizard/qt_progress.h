/*
 * Drives one status window through the Progress calls: Start creates it, ShowNow and Update pass
 * through to it and Close destroys it, so calls outside that span do nothing.
 */
#pragma once
// The progress window of the package build and the media writers.

#include <memory>

#include "Kitwright/common/simple_status_disp.h"
#include "Kitwright/core/progress.h"

namespace kitwright {

class QtProgress : public Progress {
public:
    void Start(const std::string& text) override { display_ = std::make_unique<CSimpleStatusDisp>(text); }
    void ShowNow() override {
        if (display_) display_->ShowNow();
    }
    void Update(int percent, const std::string& text = {}) override {
        if (!display_) return;
        // A negative percent is no position: only the text is passed on.
        if (percent < 0) {
            display_->SetText(text);
            return;
        }
        display_->Update(percent, text.empty() ? nullptr : text.c_str());
    }
    void Close() override { display_.reset(); }

private:
    std::unique_ptr<CSimpleStatusDisp> display_;
};

}  // namespace kitwright
