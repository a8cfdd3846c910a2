#pragma once
// Set Axis To Zero: the zero of X, Y or Z from a tool touching the side (X,
// Y: at the centre line, the near or the far side, with the tool's radius or
// another value) or the top of the stock (Z: less an offset). The choices
// are kept in the user's App.ini.

#include <array>

#include "control/panels/dialogs/dlg_base.h"
#include "control/panels/setup_dialogs/setup_values.h"

class QToolButton;

class CDlgSetAxisToZero : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 391;
    static constexpr int kAxisX = 1402, kAxisY = 1403, kAxisZ = 1404;
    static constexpr int kTouch1 = 1405, kTouch2 = 1406, kTouch3 = 1407;
    static constexpr int kUseRadius = 1408, kOtherValue = 1409;
    static constexpr int kRadiusField = 1412, kOtherX = 1413, kOtherY = 1414, kOffsetZ = 1415;
    static constexpr int kZPicture = 1418;

    explicit CDlgSetAxisToZero(QWidget* parent = nullptr, ControlContext* context = ctl_get_context());

    int axis = -1;          // 0 X, 1 Y, 2 Z
    int offsetChoice = -1;  // 0 tool radius, 1 other value
    double radius = 0;
    AxisToZeroChoices choices;

    // The picture of a touch position (bitmaps 327..338) or of Z (339).
    static QPixmap Picture(int bitmap);
    // The value the chosen axis then reads, from the dialog's choices.
    double ZeroValue() const;

public slots:
    void accept() override;

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;
    std::string DialogSection() const override { return "DlgSetAxisToZero"; }
    std::vector<int> TranslatedControls() const override;

private:
    void UpdateControls();
    int& TouchOfAxis();

    std::array<QToolButton*, 3> touch_{};
};

int axis_to_zero_command(QWidget* parent, ControlContext* ctx);
