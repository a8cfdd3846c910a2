#pragma once
// CDlgSetupLathe: the lathe's "Setup Machine" dialog (template 395). It
// edits a copy of the virtual lathe's settings (stock with its origin,
// stock holder, turret or tool post with the tool positions, tailstock)
// and writes them back on OK, then has the turning verification replay on
// the new stock. The stock is previewed by a turning player of its own in
// the "Preview" button; the tailstock moves in the 3D view while its
// controls move. Left without OK, both previews go back. Lengths are inches
// inside and shown in millimetres in metric mode; the tool-post angle is
// degrees either way.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "control/lathe/verify/turn_setup.h"
#include "control/lathe/vm/virtual_lathe.h"
#include "control/panels/dialogs/dlg_base.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;

namespace lathe {

class StockPreviewButton;

// What the dialog asks of the program around it.
struct SetupLatheHost {
    int modelIndex = 1;
    // The turning verification player's settings (origin, view, speed).
    std::function<lathe_verify::TurnVerifySetupSolid()> verifySetup;
    // After OK: the turning verification stops, takes the stock's size
    // and origin (and the program-wide stock colour, already set) and
    // replays the whole run.
    std::function<void(const double dims[2], const double origin[2])> replayVerification;
    // The turret flag changed: "EnableATC" written, the program restarts.
    std::function<void(bool enableAtc)> restartWithTurret;
    // The colour dialog on a colour; false when cancelled.
    std::function<bool(int& color)> pickColor;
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

// The Z and X edits of turret stations 1 to 8.
inline constexpr std::array<int, 8> kStationZ{1612, 1613, 1614, 1615, 1645, 1646, 1647, 1648};
inline constexpr std::array<int, 8> kStationX{1616, 1617, 1618, 1619, 1649, 1650, 1651, 1652};

class CDlgSetupLathe : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 395;
    static constexpr int kTabs = 1294, kLength = 1298, kDiameter = 1296, kOriginZ = 1299, kOriginX = 1297;
    static constexpr int kVerifier = 1295, kThreshold = 1300, kUnit = 1310, kSwatch = 1292, kEditColor = 1309;
    static constexpr int kColorLabel = 1311, kMaterial = 1293, kHolder = 1291, kPreview = 1048;
    static constexpr int kTurret = 1610, kStationGroup = 1611, kAngle = 1637, kPostZ = 1656, kPostX = 1657;
    static constexpr int kTop = 1634, kMiddle = 1635, kBottom = 1636, kVertical = 1640, kHorizontal = 1641;
    static constexpr int kFirstSide = 1644, kSecondSide = 1655, kPicture = 1633;
    static constexpr int kPostGroup = 1653, kToolGroup = 1654, kBaseGroup = 1660, kQuillGroup = 1663;
    static constexpr int kBase = 1662, kBaseSlider = 1661, kQuill = 1665, kQuillSlider = 1664;

    CDlgSetupLathe(QWidget* parent, lathe_vm::CVirtualLathe& lathe, SetupLatheHost host, int initialTab = 0);
    ~CDlgSetupLathe() override;

    // The free travel of the tailstock's base for the current stock.
    double FreeTravel() const;
    int StockColor() const { return color_; }
    // The stock's origin as the fields show it (the player's, negated).
    lathe_vm::Pair Origin() const { return {originZ_, originX_}; }
    // Times the stock preview was drawn (tests).
    int PreviewsDrawn() const;
    const StockPreviewButton* Preview() const { return preview_; }

    double GetMaxValue(int id) override;
    double GetMinValue(int id) override;

public slots:
    void accept() override;

protected:
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    bool OnControlCommand(int id, unsigned notification) override;
    void done(int result) override;

private:
    QWidget* StockPage();
    QWidget* HolderPage();
    QWidget* TurretPage();
    QWidget* TailstockPage();
    void ShowPage(int tab);
    void OnMaterial(int index);
    void OnHolder();
    void OnDirection();
    void OnTailstock(bool baseMoved, bool fromSlider);
    void ShowColor();
    void DrawPreview();
    // The field's entry as it stands, without range messages.
    double QuietValue(int id) const;
    void SetField(int id, double value);
    void Store();
    void PutPreviewsBack();

    lathe_vm::CVirtualLathe& lathe_;
    SetupLatheHost host_;
    QTabWidget* tabs_ = nullptr;
    QComboBox *material_ = nullptr, *holder_ = nullptr;
    QLabel* swatch_ = nullptr;
    QSlider *baseSlider_ = nullptr, *quillSlider_ = nullptr;
    QPushButton* picture_ = nullptr;
    StockPreviewButton* preview_ = nullptr;

    // The working copy.
    double length_, diameter_, originZ_ = 0, originX_ = 0, threshold_;
    std::array<double, 8> stationZ_{}, stationX_{};
    double angle_, postZ_, postX_, base_, quill_;
    int verify3D_, material_index_, viseType_, color_;
    bool turretOn_;

    int openingColor_;
    bool openingTurret_;
    lathe_vm::Pair openingTailstock_;
    double baseTravel_, quillTravel_;
    double limits_[2] = {10, 10};
    bool ok_ = false;
    bool leftAlready_ = false;
    bool initialising_ = true;
    bool adjusting_ = false;
};

}  // namespace lathe
