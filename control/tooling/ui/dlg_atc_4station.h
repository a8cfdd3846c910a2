#pragma once
// 179 "Operate ATC" of the four-station changers: each station raised or
// lowered and the drawbar clamped or unclamped by radio buttons, with the
// changer's sensors shown live (every 200 ms) as "YES" or "NO"; without a
// collet sensor "Tool In Spindle:" names the tool the control has in it.

#include <string>

#include "control/panels/dialogs/dlg_base.h"

class CAtc4Station;
class QRadioButton;
class QTimer;

// What the spindle holds by the control's record: "T3  0.25\" End Mill", or
// the reference tool's "None/Reference" for tool 0.
std::string tool_in_spindle_text(ControlContext* ctx);

class CDlgATC : public CDlgBase {
public:
    static constexpr int kTemplateId = 179;
    static constexpr int kTickMs = 200;

    CDlgATC(ControlContext* ctx, CAtc4Station* changer, QWidget* parent = nullptr);

    void Refresh();
    QRadioButton* Radio(int id) const;
    QString Value(int id) const;

public slots:
    void accept() override;

protected:
    std::string DialogSection() const override { return "DlgATC"; }
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;

private:
    void MoveStation(int station, bool raise);
    void MoveDrawbar(bool open);
    bool NoColletSensor() const;

    ControlContext* ctx_;
    CAtc4Station* changer_;
    QTimer* timer_ = nullptr;
    bool busy_ = false;
    bool emptyAtOpen_ = false;
    // The level "Clock" gives the box's unlock line next.
    int clockLevel_ = 0;
};
