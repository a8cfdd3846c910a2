#pragma once
// One option on a host's options page: the option and its settings dialog
// (or none). The record holds a reference to the dialog while it lives.

#include <memory>

#include "Kitwright/option/option_dialog.h"

namespace kitoption {

class OptionListItem {
public:
    OptionListItem(std::shared_ptr<mivocfg::IMivoOptionObj> option, IOptionDialog* dialog)
        : option_(std::move(option)), dialog_(dialog) {
        if (dialog_) dialog_->AddRef();
    }
    ~OptionListItem() {
        if (dialog_) dialog_->Release();
    }
    OptionListItem(const OptionListItem&) = delete;
    OptionListItem& operator=(const OptionListItem&) = delete;

    mivocfg::IMivoOptionObj& option() const { return *option_; }
    const std::shared_ptr<mivocfg::IMivoOptionObj>& option_ptr() const { return option_; }
    IOptionDialog* dialog() const { return dialog_; }

private:
    std::shared_ptr<mivocfg::IMivoOptionObj> option_;
    IOptionDialog* dialog_;
};

// A dialog as the entry point hands it over: one reference, released here
// unless a record took its own.
class DialogHandle {
public:
    explicit DialogHandle(IOptionDialog* dialog = nullptr) : dialog_(dialog) {}
    ~DialogHandle() { reset(); }
    DialogHandle(const DialogHandle&) = delete;
    DialogHandle& operator=(const DialogHandle&) = delete;
    IOptionDialog* get() const { return dialog_; }
    void reset() {
        if (dialog_) dialog_->Release();
        dialog_ = nullptr;
    }

private:
    IOptionDialog* dialog_;
};

}  // namespace kitoption
