#pragma once
// The pages of the turning "Verify Setup" sheet: Display, Tool Position and
// Stock. Their length fields are the program's managed numeric fields: shown
// in the machine's unit, taking expressions, kept to the page's ranges. A
// setting is taken over only from a field the operator edited, so that OK
// never rounds or narrows a value that was set elsewhere (Setup Machine,
// the profile) to what the field can show.

#include <functional>
#include <string>
#include <vector>

#include "control/lathe/verify/turn_solid_player.h"
#include "control/panels/dialogs/property_page_base.h"

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace ui {
class ColourWellButton;
}

namespace lathe_verify {

// What the three pages share: the preview's settings and a way to draw the
// preview again after a change.
class CPropTurnVerifyBase : public CPropertyPageBase {
    Q_OBJECT
public:
    CPropTurnVerifyBase(int templateId, TurnVerifySetupSolid& settings, ControlContext* context);

    std::function<void()> refreshPreview;
    // The page's entries differ from the settings it opened with.
    virtual bool IsChanged() const = 0;
    // An entry still being typed (OK pressed inside the field) is taken as
    // if the operator had left the field.
    void FinishEntries();

protected:
    TurnVerifySetupSolid& Settings() const { return settings_; }
    void RefreshPreview() {
        if (refreshPreview) refreshPreview();
    }
    // A managed length field with its label, added to `form`.
    QLineEdit* AddLengthField(QFormLayout* form, int labelId, const char* label, int id, double value);
    // The ids of the page's managed fields.
    virtual std::vector<int> FieldIds() const { return {}; }
    QLineEdit* Field(int id) const;

private:
    TurnVerifySetupSolid& settings_;
};

class CPropTurnVerDisp : public CPropTurnVerifyBase {
    Q_OBJECT
public:
    enum : int {
        kBackgroundWell = 1108,
        kStockWell = 1109,
        kToolWell = 1110,
        kSpeed = 1107,
        kAutoRefresh = 1111,
        kZoomIn = 1117,
        kZoomOut = 1118,
        kAll = 1119,
        kUp = 1120,
        kLeft = 1121,
        kRight = 1122,
        kDown = 1123,
        kCentre = 1124
    };
    // `lockedStock`: the edition whose stock colour is not chosen here.
    CPropTurnVerDisp(TurnVerifySetupSolid& settings, bool lockedStock, ControlContext* context);

    // 0 background, 1 stock, 2 tool.
    ui::ColourWellButton* Well(int which) const { return wells_[which]; }
    QPushButton* Button(int id) const;
    QSlider* Speed() const { return speed_; }
    QCheckBox* AutoRefresh() const { return autoRefresh_; }
    // Colours, zoom and pan mark the page; speed and Auto Refresh need no
    // new picture and do not.
    bool IsChanged() const override { return changed_; }
    void MarkChanged() { changed_ = true; }
    void SetChanged(bool changed) { changed_ = changed; }
    // A colour chosen in well `which` (0x00BBGGRR).
    std::function<void(int which, ColourRef colour)> colourChosen;

protected:
    std::string DialogSection() const override { return "DlgVerifySetupDisplayLathe"; }
    std::vector<int> TranslatedControls() const override;

private:
    ui::ColourWellButton* wells_[3] = {nullptr, nullptr, nullptr};
    QSlider* speed_ = nullptr;
    QCheckBox* autoRefresh_ = nullptr;
    bool changed_ = false;
};

class CPropTurnVerTool : public CPropTurnVerifyBase {
    Q_OBJECT
public:
    enum : int { kZ = 1136, kX = 1134, kAbove = 1330, kBelow = 1331 };
    CPropTurnVerTool(TurnVerifySetupSolid& settings, ControlContext* context);

    QLineEdit* ToolZ() const { return Field(kZ); }
    QLineEdit* ToolX() const { return Field(kX); }
    QRadioButton* AboveStock() const { return above_; }
    bool IsChanged() const override;
    // The page's entries into `settings` (OK): an untouched field leaves its
    // value as it is.
    void Store(TurnVerifySetupSolid& settings);

protected:
    std::string DialogSection() const override { return "DlgVerifySetupToolPosLathe"; }
    std::vector<int> TranslatedControls() const override;
    std::vector<int> FieldIds() const override { return {kZ, kX}; }
    void DoDataExchange(DataExchange& dx) override;

private:
    QRadioButton* above_ = nullptr;
    QRadioButton* below_ = nullptr;
    bool openedAbove_;
};

class CPropTurnStock : public CPropTurnVerifyBase {
    Q_OBJECT
public:
    enum : int { kLength = 1136, kDiameter = 1134, kOriginZ = 1139, kOriginX = 1137, kShowChuck = 1331 };
    static constexpr double kShortestStock = 0.1;
    static constexpr double kLongestStock = 12;
    static constexpr double kThinnestStock = 0.1;
    static constexpr double kThickestStock = 4;
    static constexpr double kFarthestOrigin = 10;
    // `lockedStock`: the edition whose stock is not edited (its fields are
    // read-only and never taken over).
    CPropTurnStock(TurnVerifySetupSolid& settings, bool lockedStock, ControlContext* context);

    double GetMaxValue(int id) override;
    double GetMinValue(int id) override;
    // The origin fields show StockOrigin negated: the machine's 0,0 seen
    // from the left centre of the stock.
    QLineEdit* Length() const { return Field(kLength); }
    QLineEdit* Diameter() const { return Field(kDiameter); }
    QLineEdit* OriginZ() const { return Field(kOriginZ); }
    QLineEdit* OriginX() const { return Field(kOriginX); }
    QCheckBox* ShowChuck() const { return showChuck_; }
    bool IsChanged() const override;

protected:
    std::string DialogSection() const override { return "DlgVerifySetupStockLathe"; }
    std::vector<int> TranslatedControls() const override;
    std::vector<int> FieldIds() const override { return {kLength, kDiameter, kOriginZ, kOriginX}; }
    void DoDataExchange(DataExchange& dx) override;
    bool OnControlCommand(int id, unsigned notification) override;

private:
    // The field's value into the settings, when the operator edited it.
    void TakeEntry(int id);

    QCheckBox* showChuck_ = nullptr;
    bool locked_;
    bool openedChuck_;
};

}  // namespace lathe_verify
