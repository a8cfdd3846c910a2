#pragma once
// The operator panel: a picture of the machine's control buttons - Cycle
// Start, Feed Hold, Stop, the switches Optional Skip, Optional Stop and
// Single Step - and the feed rate and spindle speed override knobs.
//
// It keeps no state of its own: every lamp, switch and knob is recomputed
// from the control context (UpdatePanel), at start, after each switch and
// at every idle refresh of its bar. Run, Verify, Pause and Feedhold are
// commands of the main window; a paused run is resumed through the message
// bar; Stop and the switches act on the context directly.

#include <QPointer>
#include <cstdint>
#include <span>
#include <string>

#include "control/panels/dialogs/scenic_dialog.h"
#include "control/panels/operator_panel/operator_panel_ids.h"

class CDlgMsg;
class CODCheckBox;
class COverrideRotary;
class CFeedrateRotary;
class CSpindleRotary;
class QMenu;

class CDlgPanel : public CScenicDialog {
    Q_OBJECT
public:
    // `mainWindow` receives the panel's commands and gets the focus back
    // on Escape.
    CDlgPanel(ControlContext* ctx, QWidget* mainWindow, QWidget* parent = nullptr);
    ~CDlgPanel() override;

    // Attaches the knobs and pictures and shows the state. Once; later
    // calls do nothing.
    void InitPanel();
    bool Initialised() const { return initialised_; }
    void UpdatePanel();

    // The panel answers with its own text, a control with the text of its
    // number, a control without number with "???"; always prompt, newline, tip.
    int GetToolTipText(QWidget* control, std::string& text) override;
    // The right-button menu, translated; its commands go to the main window.
    // The caller owns it.
    QMenu* MakeContextMenu();

    // The message bar that resumes a paused run. Unset: the main window's.
    void SetMessageBar(CDlgMsg* bar);

    CODCheckBox* Button(int id) const;
    CFeedrateRotary* FeedKnob() const { return feed_; }
    CSpindleRotary* SpindleKnob() const { return spindle_; }
    ControlContext* Context() const { return ctx_; }

protected:
    CDlgPanel(ControlContext* ctx, QWidget* mainWindow, QWidget* parent, int templateId, bool extended);

    // Background and button pictures (and, in the extended panel, its labels).
    virtual void AttachFace();
    void AttachButtons(std::span<const operator_panel::ButtonPictures> pictures);

    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AttachKnobs();
    bool OverridesLocked() const;
    void ShowOverride(COverrideRotary* knob, double factor);
    void OnCycleStart();
    void OnFeedHold();
    void OnStop();
    void ToggleRunFlag(uint32_t flag);
    void SendToMain(unsigned command);
    bool ShiftHeld() const;
    CDlgMsg* MessageBar() const;

    ControlContext* ctx_;
    QPointer<QWidget> main_;
    QPointer<CDlgMsg> messageBar_;
    CFeedrateRotary* feed_;
    CSpindleRotary* spindle_;
    bool initialised_ = false;
    Qt::KeyboardModifiers clickModifiers_;
};
