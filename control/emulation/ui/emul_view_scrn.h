#pragma once
// The CRT pane: six grids (title, data, info, key-in, status and soft-key
// lines), the soft keys, the frame control under them and the program
// editor's place; its colour scheme; and the window messages through which
// the application feeds the emulation (idle refresh 1233, positions 1244,
// run end 1240, run status texts 1245, relayout 1236). The screens draw
// into it through EmulScreenPane. While it exists the run machinery's
// status texts and run end go to its document.

#include <array>
#include <functional>
#include <memory>

#include "control/emulation/core/emul_screen_pane.h"
#include "control/emulation/ui/emul_view.h"

class CVSFlexGrid;

namespace emul {

class CEmulProg;
class EmulGridAdapter;
class QtEmulMainWindow;
class ScopedEmulationScreen;

// What the pane does to the main window (the frame wires it).
struct ScreenPaneWiring {
    std::function<void()> hideMainBars;
    std::function<void()> hideVerifyAndLogo;
    // The operator panel pane (idle refreshes are passed on to it).
    std::function<QObject*()> panel;
};

class CEmulViewScrn : public CEmulView, public EmulScreenPane {
    Q_OBJECT
public:
    // Grid control ids of dialog 1780.
    enum : int {
        IDC_STATUS = 1781,
        IDC_KEYIN = 1782,
        IDC_INFO = 1783,
        IDC_TITLE = 1784,
        IDC_SOFTKEYS = 1785,
        IDC_DATA = 1786,
        IDC_FRAME = 1010
    };

    CEmulViewScrn(CEmulDoc& doc, ScreenPaneWiring wiring, QWidget* parent = nullptr);
    ~CEmulViewScrn() override;

    // EmulScreenPane.
    EmulGrid& Grid(PaneControl control) override;
    Colour ScreenColour(int number) const override;
    PaneRect InitialRect(PaneControl control) const override;
    void Place(PaneControl control, const PaneRect& rect) override;
    int Width() const override { return width(); }
    int Height() const override { return height(); }
    int InitialHeight() const override;
    void HideMainBars() override;
    void HideVerifyAndLogo() override;
    EmulWordEditor* ProgramEditor() override;
    EmulMainWindow* MainWindow() override;
    std::string LocalTimeText() const override;
    uint64_t NowMs() const override;

    int ColorScheme() const { return m_nColorScheme; }
    // Takes a scheme (0 or 1) and redraws the current screen in it.
    void ApplyColorScheme(int scheme);
    CVSFlexGrid* GridControl(PaneControl control) const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool RedrawsOnResize() const override { return false; }

private:
    void FormatGrids();
    void ColourGrids();
    void IdleRefresh(QObject* source, unsigned wParam, long lParam);

    ScreenPaneWiring wiring_;
    std::array<CVSFlexGrid*, CTRL_COUNT> controls_{};
    std::array<std::unique_ptr<EmulGridAdapter>, CTRL_COUNT> grids_;
    CEmulProg* editor_ = nullptr;
    QWidget* frame_ = nullptr;
    int m_nColorScheme = 0;
    std::unique_ptr<ScopedEmulationScreen> runScreen_;
    std::unique_ptr<QtEmulMainWindow> mainWindow_;
};

}  // namespace emul
