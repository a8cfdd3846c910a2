#pragma once
// COption: the base that plug-ins build their settings windows on. The
// members and the order of the virtual functions are part of the plug-in
// contract: derived classes live in libraries built apart from the hosts.

#include <cstdint>

#include "Kitwright/option/option_dialog.h"

class QWidget;

namespace kitoption {

class COption {
public:
    static constexpr std::int32_t kVisible = 4;

    COption();
    COption(const COption& other);
    COption& operator=(const COption& other);
    // The window is not destroyed here: it belongs to the host page's tree.
    virtual ~COption();

    // A derived class makes its window under `parent`, stores it in
    // window_ and returns 1 (0 on failure).
    virtual int CreateOptWindow(void* parent);
    virtual int LoadSettings();
    virtual int LoadDefaults();
    virtual int SaveSettings(int enabled, int installed, int commit, int& changed);

    int Enable(int enable);
    int Initialize(void* parent, const RECT* placement);
    int IsVisible() const;
    // Saves (the result does not count), destroys the window and returns 1;
    // the visible flag keeps its value.
    int SaveAndClose(int enabled, int installed, int commit, int& changed);
    // Makes the window on the first request to show it (loading the settings
    // first), places it, and shows or hides it; 0 when it cannot be made.
    int Show(int show, int enable);

protected:
    int EnableAll(int enable);

    RECT rect_;
    std::int32_t flags_ = 0;
    void* parent_ = nullptr;
    QWidget* window_ = nullptr;
};

}  // namespace kitoption
