#pragma once
// "Spindle Speed": the dial of the simulated mill's spindle handle, 0 to
// 100, opened by a click on the handle in the 3D view. Done keeps the dial's
// value as the handle position.

#include "control/panels/dialogs/dlg_base.h"
#include "control/panels/knobs/rotary_wnd.h"

class RotaryKnob;

namespace machine3d {

class CSpindleDial : public CRotaryWnd {
    Q_OBJECT
public:
    explicit CSpindleDial(int modelIndex, QObject* parent = nullptr);
    void Attach(int editId, int firstButtonId, int secondButtonId, int bitmapId) override;

private:
    int modelIndex_;
};

class CDlgSpindleHandle : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 396;
    static constexpr int kKnob = 1125, kEdit = 1086, kUp = 1084, kDown = 1083;
    static constexpr int kMin = 1602, kMax = 1603, kCaption = 1126;

    CDlgSpindleHandle(int modelIndex, QWidget* parent = nullptr);

    // Given before the dialog runs and read after OK.
    short handlePosition = 0;
    CSpindleDial& Dial() { return dial_; }

public slots:
    void accept() override;

protected:
    void OnInitDialog() override;
    std::string DialogSection() const override { return "DlgSpindleSpeed"; }
    std::vector<int> TranslatedControls() const override { return {kMin, kMax, kCaption, 1}; }

private:
    int modelIndex_;
    RotaryKnob* knob_ = nullptr;
    CSpindleDial dial_;
};

// The knob picture of a 3D machine model index: 5 (and 8) 397, 0 (and 9)
// 398, 1 399.
int spindle_knob_bitmap(int modelIndex);

}  // namespace machine3d
