#pragma once
// CDlgSetupLathe: the lathe's "Setup Machine" dialog (template 395). It
// edits a copy of the virtual lathe's settings (stock, stock holder, turret
// or tool post with the tool positions, tailstock) and writes them back on
// OK; the tailstock moves in the 3D view while its controls move and goes
// back when the dialog is left without OK.

#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "control/lathe/vm/virtual_lathe.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QWidget;

namespace lathe {

// What the dialog asks of the program around it.
struct SetupLatheHost {
    int modelIndex = 1;
    // A message with OK, and a Yes/No question (No the default): true for Yes.
    std::function<void(const std::string&)> message;
    std::function<bool(const std::string&)> askYesNo;
    // The turret flag changed: "EnableATC" written, the program restarts.
    std::function<void(bool enableAtc)> restartWithTurret;
    // The stock colour the turning verification draws with (previews set it).
    std::function<int()> verifyStockColor;
    std::function<void(int)> setVerifyStockColor;
    // After OK: the turning verification stops and replays on the new stock.
    std::function<void(double length, double diameter)> replayVerification;
};

// The tailstock positions after one control moved within the free travel
// `freeTravel`: the one that moved gives way, never below 0.
lathe_vm::Pair fit_tailstock(double freeTravel, lathe_vm::Pair position, bool baseMoved);

struct LatheMaterial {
    const char* name;
    int color;  // -1: the colour chosen with "Edit Color..."
};
inline constexpr std::array<LatheMaterial, 5> kLatheMaterials{
    {{"Aluminum", 12632256}, {"Steel", 8421504}, {"Blue Wax", 16711680}, {"Brass", 6345465}, {"Plastic", -1}}};

class CDlgSetupLathe : public QDialog {
public:
    CDlgSetupLathe(QWidget* parent, lathe_vm::CVirtualLathe& lathe, SetupLatheHost host, int initialTab = 0);
    ~CDlgSetupLathe() override;

    // The free travel of the tailstock's base for the current stock.
    double FreeTravel() const;
    int StockColor() const { return color_; }

    void accept() override;

    // Its controls, for tests.
    QTabWidget* Tabs() const { return tabs_; }
    QDoubleSpinBox *length, *diameter, *originZ, *originX, *threshold, *angle, *postZ, *postX, *base, *quill;
    std::array<QDoubleSpinBox*, 8> stationZ{}, stationX{};
    QCheckBox *verifier, *turret;
    QComboBox *material, *holder;
    QPushButton* editColor;
    QLabel* swatch;
    QSlider *baseSlider, *quillSlider;
    std::array<QRadioButton*, 3> postPosition{};
    QRadioButton *vertical, *horizontal, *firstSide, *secondSide;

private:
    QWidget* StockPage();
    QWidget* HolderPage();
    QWidget* TurretPage();
    QWidget* TailstockPage();
    void OnMaterial(int index);
    void OnHolder();
    void OnDirection();
    void OnTailstock(bool baseMoved, bool fromSlider);
    void ShowColor();
    void Store();

    lathe_vm::CVirtualLathe& lathe_;
    SetupLatheHost host_;
    QTabWidget* tabs_;
    QWidget *stationGroup_, *postGroup_;
    QLabel* direction_;
    int color_;
    int openingColor_;
    bool openingTurret_;
    lathe_vm::Pair openingTailstock_;
    double baseTravel_, quillTravel_;
    double limits_[2] = {10, 10};
    bool ok_ = false;
    bool adjusting_ = false;
};

}  // namespace lathe
