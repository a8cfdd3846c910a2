#pragma once
// An operator panel drawn on a background picture (jog panel, operator
// panel), living inside a docking bar.
//
// Its controls explain themselves: GetToolTipText gives "prompt\ntip"; the
// tip goes to the tip window, the prompt to the main window's status bar.
// The picture is loaded when the panel is first shown or painted and
// released at the idle refresh after the panel was hidden. Enter and Escape
// never end a panel; clicks on its background go on to the hosting bar.

#include <QImage>
#include <string>

#include "control/panels/dialogs/dlg_base.h"

class QHelpEvent;

struct PanelToolTip {
    QString tip;     // translated, at most 80 characters
    QString prompt;  // translated; empty when the text has none
};

class CScenicDialog : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kMaxTipLength = 80;

    explicit CScenicDialog(int templateId, QWidget* parent = nullptr, ControlContext* context = ctl_get_context());

    // Stores the picture's number; the picture is loaded on first need. Returns 1.
    int SetBackground(int bitmapId);
    int Background() const { return backgroundId_; }
    bool ImageLoaded() const { return !image_.isNull(); }
    bool PromptShown() const { return promptShown_; }

    // The text of `control` (the panel itself for its background): nonzero
    // when it has the form prompt, newline, tip; zero when all of it is the tip.
    virtual int GetToolTipText(QWidget* control, std::string& text);
    // The tip and prompt shown for `control`.
    PanelToolTip ToolTipFor(QWidget* control);

public slots:
    void accept() override {}
    void reject() override {}

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool LoadImage();
    void OnVisibility(bool shown);
    void OnIdleRefresh();
    bool ShowToolTip(QHelpEvent* help);

    int backgroundId_ = 0;
    QImage image_;
    bool promptShown_ = false;
    bool releasePending_ = false;
};
