#pragma once
// 309 "Automatic Tool Changer Control" of the serial turret: the board's
// sensors and output states live (every 100 ms), single commands for the
// platter, changer arm, fork and drawbar, the carousel strip, the spindle's
// orientation, the board's reset and its terminal window. Option 3 of the
// board is on while the dialog is open, except while the terminal is.

#include "control/panels/dialogs/dlg_base.h"

class CAtcXT;
class CCarouselButton;
class QAbstractButton;
class QTimer;

// The spindle's home offset (revolutions) after the operator set it at
// `angle` degrees.
double xt_home_offset_after(double offset, double angle);

class CDlgATCConfig : public CDlgBase {
public:
    static constexpr int kTemplateId = 309;
    static constexpr int kTickMs = 100;
    static constexpr int kStripId = 1344;

    CDlgATCConfig(ControlContext* ctx, CAtcXT* changer, QWidget* parent = nullptr);
    ~CDlgATCConfig() override;

    void Refresh();
    CCarouselButton* Strip() const { return strip_; }
    QAbstractButton* Control(int id) const;
    double HomeOffset() const { return homeOffset_; }

public slots:
    void accept() override;

protected:
    std::string DialogSection() const override { return "DlgATCConfig"; }
    std::vector<int> TranslatedControls() const override {
        return {1345, 1346, 1371, 1372, 1373, 1374, 1375, 1376, 1377, 1378, 1379,
                1380, 1381, 1391, 1392, 1395, 1396, 1397, 1398, 1399, 1400, 1};
    }
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;

private:
    bool OnNextMove() const;
    bool StatusBit(int bit) const;
    void Send(int code, bool allowed = true);
    void StepCarousel(int direction);
    bool SpindleSafe();
    void OrientSpindle(bool home);
    void SetOffset();
    void ResetBoard();
    void RunTerminal();
    bool SpindleEmpty() const;
    void HideFeatures();

    ControlContext* ctx_;
    CAtcXT* changer_;
    CCarouselButton* strip_ = nullptr;
    QTimer* timer_ = nullptr;
    int ticks_ = 0;
    bool emptyAtOpen_ = false;
    bool modeSwitched_ = false;
    // The spindle's home offset (revolutions) as the settings hold it; the
    // one set here is written when the dialog closes with "Done".
    double homeOffset_ = 0;
    bool offsetChanged_ = false;
};
