#pragma once
// The docking bar of the jog panel and what the main window installs: the
// bar itself, its "Activate Jog" and "Jog Settings" commands, and the resume
// dialog the message bar opens after a pause.

#include <array>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "control/panels/docking/dock_float.h"

class CDlgJog;
class CJogMonitor;
struct ControlContext;

inline constexpr unsigned IDS_JOG_CONTROL = 2172;  // "Jog Control"

class CJogBar : public CDockFloat {
    Q_OBJECT
public:
    // `monitor` null: the program's one jog input monitor.
    CJogBar(QMainWindow* frame, ControlContext* ctx, std::filesystem::path profile, CJogMonitor* monitor = nullptr);

    // Creates the panel in the bar and loads its settings; 0 on failure.
    virtual int CreateInFrame();
    virtual CDlgJog* GetPanel() const { return panel_; }
    // Shows the bar and gives the panel the jog focus.
    virtual void ActivateJog();

protected:
    virtual CDlgJog* MakePanel();
    bool event(QEvent* event) override;

    ControlContext* ctx_;
    std::filesystem::path profile_;
    CJogMonitor* monitor_;
    CDlgJog* panel_ = nullptr;
};

// The bar the main window creates: it hosts the extended panel.
class CJogBarEx : public CJogBar {
    Q_OBJECT
public:
    using CJogBar::CJogBar;

protected:
    CDlgJog* MakePanel() override;
};

// The edition's own build of the extended panel (the lathe's has no third
// pair of axis buttons); empty: CDlgJogEx.
using JogPanelMaker =
    std::function<CDlgJog*(ControlContext* ctx, const std::filesystem::path& profile, CJogMonitor* monitor)>;
void set_jog_panel_maker(JogPanelMaker maker);

// Creates the jog bar in `frame` (docked on the right until a saved place
// says otherwise) with its panel; null when it could not be made.
// `commandAllowed` is the command access check (null: everything allowed).
CJogBarEx* install_jog_bar(QMainWindow* frame, ControlContext* ctx, const std::filesystem::path& profile,
                           std::function<bool(unsigned command)> commandAllowed = {});

// The main window's commands of the jog bar: 32826 "Activate Jog" and
// 32787 "Jog Settings".
std::vector<std::pair<unsigned, std::function<void()>>> jog_bar_commands(CJogBar* bar);

// What the message bar calls to have the axes jogged back to where the
// program paused: true when the operator ended the dialog with Continue.
std::function<bool(const std::array<double, 4>& resume)> make_resume_dialog(CJogBar* bar);
