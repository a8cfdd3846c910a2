#pragma once
// The emulation's window: nested splitters holding the CRT, keypad,
// operator panel and 3D panes in the layout [Defaults] "FanucScreen" names,
// the PC keyboard routed to the document, the colour-scheme dialog and the
// close that returns to the normal user interface (refused while a program
// runs).

#include <QSplitter>
#include <QWidget>
#include <functional>

#include "control/emulation/ui/emul_view_scrn.h"

namespace emul {

class CEmulDoc;

struct EmulFrameWiring {
    ScreenPaneWiring screen;
    // The emulation's second 3D window, null without one.
    std::function<QWidget*()> window3d;
    // What the 3D pane's tool bar drives.
    Emul3DToolBarWiring toolBar3d;
    // Whether a program runs now (closing is refused then).
    std::function<bool()> running;
    // Tells the operator why the close was refused.
    std::function<void(const std::string& text)> refuse;
    // The frame closed: back to the normal user interface.
    std::function<void()> closed;
};

class CEmulFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr unsigned kCommandClose = 33034;
    static constexpr unsigned kCommandColors = 33038;
    static constexpr int kSplitterHandle = 4;

    // Builds the splitters and panes for `layout`.
    CEmulFrame(CEmulDoc& doc, int layout, EmulFrameWiring wiring, QWidget* parent = nullptr);
    ~CEmulFrame() override;

    int Layout() const { return m_nLayout; }
    bool IsSizing() const { return m_bSizing; }
    // Set from construction; cleared by a close request, set again when
    // the close is refused (the GRAPH screen draws only while it is set).
    bool IsOpen() const { return m_bOpen; }

    CEmulViewScrn* ScreenView() const { return screen_; }
    CEmulViewDataInput* KeypadView() const { return keypad_; }
    CEmulViewMachCtl* PanelView() const { return panel_; }
    CEmulView3D* GetView3D() const { return view3d_; }
    QSplitter* OuterSplitter() const { return m_wndSplitter; }
    QSplitter* FirstInnerSplitter() const { return m_wndSplitter1; }
    QSplitter* SecondInnerSplitter() const { return m_wndSplitter2; }

    // A close request (command 33034, the window's close): false when refused.
    bool RequestClose();
    // Command 33038: the "Setup Colors" dialog on the CRT pane's scheme.
    void ChooseColors();
    // The frame's commands (33034, 33038); false for others.
    bool OnCommand(unsigned id);
    // One key of the PC keyboard; true when the emulation took it.
    bool RouteKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SizeSplitters();

    CEmulDoc& doc_;
    EmulFrameWiring wiring_;
    QSplitter* m_wndSplitter = nullptr;
    QSplitter* m_wndSplitter1 = nullptr;
    QSplitter* m_wndSplitter2 = nullptr;
    int m_nLayout = 0;
    bool m_bSizing = false;
    bool m_bOpen = true;
    bool closing_ = false;
    bool settled_ = false;  // shown, and laid out once after that
    CEmulViewScrn* screen_ = nullptr;
    CEmulViewDataInput* keypad_ = nullptr;
    CEmulViewMachCtl* panel_ = nullptr;
    CEmulView3D* view3d_ = nullptr;
};

// The virtual key the document knows a Qt key by, 0 for keys the frame
// does not route as special keys.
int emulation_virtual_key(int qtKey);

}  // namespace emul
