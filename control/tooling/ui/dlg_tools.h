#pragma once
// "Setup Tool Library": edits a copy of the mill tool library with the tool
// pictures. Every change of selection (and Apply) checks and stores the
// shown values into the selected tool; the caller copies the library back
// on OK.

#include <string>
#include <vector>

#include "control/panels/dialogs/dlg_base.h"
#include "control/tooling/tool_library.h"

class CListTools;
class CBtnToolPreview;
class QComboBox;
class QGridLayout;
class QSpinBox;

class CDlgTools : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 170;
    static constexpr int kList = 1146, kDescription = 1138, kType = 1148, kStation = 1358, kStationSpin = 1359,
                         kTeeth = 1140, kMaterial = 1149, kEditMaterials = 1106, kDiameter = 1135,
                         kDiameterLabel = 1186, kOuterLabel = 1185, kHeight = 1134, kCurrentZ = 1156, kTaper = 1141,
                         kTaperLabel = 1155, kDiamOffset = 1142, kCorner = 1136, kCornerLabel = 1154, kOuter = 1143,
                         kLowerLabel = 1153, kPreview = 1147, kCopy = 1104, kPaste = 1105, kApply = 1107;
    static constexpr int kEntryHeight = 80;
    static constexpr int kHelpTopic = 6;

    CDlgTools(const CToolLibrary& library, QWidget* parent = nullptr, ControlContext* context = ctl_get_context());

    CToolLibrary& Library() { return library_; }
    int Selected() const { return selected_; }
    CListTools* List() const { return list_; }
    bool Swapped() const { return swapped_; }

    // Stores the shown values into the selected tool, then shows entry
    // `index` (-1: none); 0 when the shown values were refused.
    int SelectTool(int index);
    void ShowTool(const CTool& tool);
    void UpdateToolControls();
    void FillMaterialCombo();
    void AddMissingMaterials();
    void CopyTool();
    void PasteTool();
    bool ClipboardFilled() const { return clipboardFilled_; }

    double GetMaxValue(int id) override;
    double GetMinValue(int id) override;

public slots:
    void accept() override;

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;
    std::string DialogSection() const override { return "DlgSetupToolLibMill"; }
    std::vector<int> TranslatedControls() const override;

private:
    void BuildControls();
    // The shown values into `tool` as its type asks; false when refused.
    bool ReadInto(CTool& tool);
    void OnTypeChanged();
    void TakeCurrentZ();
    void EditMaterials();
    void SelectMaterial(const std::string& name);
    std::string ShownMaterial() const;
    void PlaceDiameterEdits(bool tapered);
    int StationCount() const;
    int ShownType() const;

    CToolLibrary library_;
    CTool clipboard_;
    bool clipboardFilled_ = false;
    int selected_ = -1;
    bool selecting_ = false;
    std::string desc_;
    double diam_ = 0, diamOffset_ = 0, height_ = 0, taper_ = 0, outer_ = 0, corner_ = 0;
    int station_ = 1, teeth_ = 0;
    // The station field's value when it was filled from a defined tool, -1
    // when the field's value is what the tool gets. The field clamps to the
    // changer's stations: a tool merely looked at keeps the station it has.
    int shownStation_ = -1;
    bool swapped_ = false;

    CListTools* list_ = nullptr;
    QComboBox* type_ = nullptr;
    QComboBox* material_ = nullptr;
    QSpinBox* station_spin_ = nullptr;
    CBtnToolPreview* preview_ = nullptr;
    QGridLayout* grid_ = nullptr;
    int upperRow_ = 0, lowerRow_ = 0;
};

// Runs the dialog on a copy of the application's library; on OK copies it
// back, saves it and brings the current tool, the changer's stations and
// the tool offset up to date. 1 on OK.
int run_tool_library_dialog(QWidget* parent, ControlContext* ctx);
