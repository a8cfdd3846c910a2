#pragma once
// 309 "Automatic Tool Changer Control" of the serial turret: the board's
// sensors and output states live (every 100 ms), single commands for the
// platter, changer arm, fork and drawbar, the carousel strip, the spindle's
// orientation, the board's reset and its terminal window. Option 3 of the
// board is on while the dialog is open, except while the terminal is.

#include <functional>
#include <optional>

#include "control/panels/dialogs/dlg_base.h"

class CAtcXT;
class CCarouselButton;
class QAbstractButton;
class QTimer;

// The spindle's home offset (revolutions) after the operator set it at
// `angle` degrees.
double xt_home_offset_after(double offset, double angle);

// The card's orienting spindle: the home offset (revolutions) its angles and
// orienting moves count from, read and replaced while the machine runs.
struct OrientingSpindleLink {
    std::function<double()> homeOffset;
    std::function<void(double)> setHomeOffset;
};
// None when the context's spindle cannot orient. The card's back-end installs
// the factory; without one no spindle can be homed or tested here.
using OrientingSpindleLinkFactory = std::function<std::optional<OrientingSpindleLink>(ControlContext*)>;
void set_orienting_spindle_link_factory(OrientingSpindleLinkFactory factory);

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

public slots:
    void accept() override;
    void reject() override;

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
    // The card's spindle when it orients. "Set Offset" changes its offset at
    // once, so that "Test..." and the tool changes use the new zero; "Done"
    // also writes it to the settings, Cancel then puts back the one at opening.
    std::optional<OrientingSpindleLink> spindle_;
    double offsetAtOpen_ = 0;
    bool offsetChanged_ = false;
};
