/*
 * Requests such as showing panes, docking bars or replaying become short texts in one event list,
 * so a test can check what was asked and in which order. Geometry, rectangles and sizes are public
 * fields a test reads or sets directly. Saving copies the current geometry aside and loading
 * brings that copy back, so a load before any save gives the view the defaults. The pane class
 * owns such a window and hands it out as its main window.
 */
#pragma once
// A main window held in memory for the CUSTOM and GRAPH screens: it keeps
// the verify view's geometry, records what the screens ask of it and gives
// the places and sizes a test sets.

#include <map>
#include <string>
#include <vector>

#include "control/emulation/core/emul_main_window.h"
#include "control/emulation/core/emul_memory_pane.h"

namespace emul_test {

class RecordingMainWindow : public emul::EmulMainWindow {
public:
    emul::PaneRect ScreenPaneRect() const override { return paneRect; }
    void ShowScreenPane(bool show) override { Record(show ? "show pane" : "hide pane"); }
    void ShowMainBars() override { Record("show bars"); }
    void ShowLogo() override { Record("show logo"); }
    void ShowVerifyBar(bool show) override {
        verifyShown = show;
        Record(show ? "show verify" : "hide verify");
    }
    // Adds no event and keeps just the latest rectangle of a part, so a test can check where a
    // part ended up but not how often it was moved.
    void Place(emul::MainWindowPart part, const emul::PaneRect& rect) override { placed[part] = rect; }
    void ReturnBarsToDocks() override { Record("dock bars"); }
    void CreateVerifyToolbar() override { Record("create toolbar"); }
    void DestroyVerifyToolbar() override { Record("destroy toolbar"); }
    int VerifyToolbarWidth() const override { return toolbarWidth; }
    // The argument becomes part of the event: 1 is recorded as "1237 1", and Saw and Count need
    // that whole text.
    void LoadSaveVerifySettings(int wParam) override { Record("1237 " + std::to_string(wParam)); }
    bool HasVerifyView() const override { return true; }
    emul::VerifyGeometry ViewGeometry() const override { return view; }
    void SetViewGeometry(const emul::VerifyGeometry& geometry) override { view = geometry; }
    void SaveEmulVerifySections() override {
        saved = view;
        Record("save sections");
    }
    void LoadEmulVerifySections() override {
        // The reload gives the view the saved type: the player switches.
        if (saved.playerType != view.playerType) Record("player " + std::to_string(saved.playerType));
        // This copy has to follow the comparison above; before it, both types would be equal and
        // no player event would be recorded.
        view = saved;
        // Whatever was saved, the index is 12 after a load, so a test can tell a reloaded view
        // from one that merely stayed as it was.
        view.speedIndex = 12;
        Record("load sections");
    }
    void ResetStock() override { Record("reset stock"); }
    void RequestReplay() override { Record("replay"); }
    void SizeVerifyView() override { Record("size view"); }
    bool RunVerifySetup() override {
        Record("verify setup");
        // Stands for a setup that the user accepted with a new scale; a test picks the scale
        // through setupScale beforehand.
        view.scale = setupScale;
        return true;
    }
    bool EmulationFrameOpen() const override { return frameOpen; }
    int PixelsPerInchY() const override { return 96; }

    bool Saw(const std::string& event) const {
        for (const std::string& e : events)
            if (e == event) return true;
        return false;
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (const std::string& e : events) n += e == event;
        return n;
    }

    emul::PaneRect paneRect{100, 50, 600, 400};
    int toolbarWidth = 40;
    bool frameOpen = true;
    bool verifyShown = false;
    double setupScale = 48;
    emul::VerifyGeometry view, saved;
    std::map<emul::MainWindowPart, emul::PaneRect> placed;
    std::vector<std::string> events;

private:
    void Record(std::string event) { events.push_back(std::move(event)); }
};

// The memory pane with that main window behind it.
class PaneWithMainWindow : public emul::MemoryScreenPane {
public:
    // Points into this pane, so the pointer is good only as long as the pane lives.
    emul::EmulMainWindow* MainWindow() override { return &main; }
    RecordingMainWindow main;
};

}  // namespace emul_test
