#pragma once
// CDlgTurnkit: the "Setup Tool Library" dialog (170). It edits the working
// copy of the library that the set-up request carries: a list of tool
// pictures beside the fields of the selected tool, applied to that tool when
// another one is chosen, on Apply and on OK. Nothing reaches the library
// being set up unless the dialog ends with OK.

#include <memory>
#include <string>

#include "Turnkit/setup_dialog.h"
#include "Turnkit/ui/turnkit_dialog_base.h"

class QComboBox;

namespace turnkit_ui {

class CBtnToolPreview;
class CListTools;

class CDlgTurnkit : public TurnkitDialogBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 170;
    enum : int {
        kToolList = 1146,
        kDescription = 1138,
        kToolType = 1148,
        kStation = 1212,
        kMaterial = 1149,
        kEditMaterials = 1106,
        kUsePosition = 1736,
        kOrientation = 1213,
        kReference = 1214,
        kCutDirection = 1215,
        kBackside = 1740,
        kPreview = 1147,
        kCopyTool = 1104,
        kPasteTool = 1105,
        kApply = 1107,
        kReload = 1727,
        kSave = 1728,
    };

    CDlgTurnkit(turnkit::SetupRequest& request, QWidget* parent = nullptr);
    ~CDlgTurnkit() override;

    // Runs modally; true for OK with the chosen tool (negative for the foreign one).
    bool Run(std::int16_t* selected);
    int CurrentNumber() const { return currentNumber_; }
    CListTools& ToolList() const { return *list_; }
    CBtnToolPreview& Preview() const { return *preview_; }

    double GetMaxValue(int id) override;
    double GetMinValue(int id) override;
    void accept() override;

protected:
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    bool OnControlCommand(int id, unsigned notification) override;

    virtual void OnCopyTool();
    virtual void OnPasteTool();
    virtual void OnMaterialChosen() {}
    virtual void OnToolChosen();
    virtual void OnToolTypeChanged();

private:
    struct Fields {
        std::string description;
        int station = 0;
        double radius = 0, angle = 0, rightAngle = 0, width = 0;
        int reference = 0, orientation = 0, cutDirection = 0;
        double offsetX = 0, offsetZ = 0;
        int backside = 0;
        double height = 0;
    };

    void BuildControls();
    void FillToolList();
    void FillMaterials();
    void SelectInitialTool();
    // Applies the fields to the current tool; false (the current tool
    // selected again) when a field is refused.
    bool ApplyCurrent();
    void ApplyFieldsTo(turnkit::ITTool& tool, int number);
    void ChooseEntry(int index);
    void LoadTool(turnkit::ITTool& tool);
    void UpdateControls(int type);
    // Moves the dimensions that `type` shows into its limits: the fields
    // only clamp what the operator edits, and the rest would be stored as
    // the previous type left them.
    void KeepFieldsWithinType(int type);
    bool CurrentIsForeign() const;
    void SelectRow(int row);
    void OnEditMaterials();
    void OnUsePosition();
    void OnReload();
    void OnSave();
    std::string FirstMaterialName() const;

    turnkit::SetupRequest& request_;
    CListTools* list_ = nullptr;
    CBtnToolPreview* preview_ = nullptr;
    QComboBox* type_ = nullptr;
    QComboBox* station_ = nullptr;
    QComboBox* material_ = nullptr;
    QComboBox* orientation_ = nullptr;
    QComboBox* reference_ = nullptr;
    QComboBox* cutDirection_ = nullptr;
    std::shared_ptr<turnkit::ITTool> clipboard_;
    bool clipboardFilled_ = false;
    std::shared_ptr<turnkit::ITTool> current_;
    int currentNumber_ = -100;
    int typeIndex_ = 0;
    bool selecting_ = false;
    int chosen_ = 0;
    Fields f_;
};

// Makes the set-up dialog of a request (the factory the program installs).
std::unique_ptr<turnkit::SetupDialog> make_turnkit_setup_dialog();
// Installs it in the server, so that Setup, SetupEx and SetupEx2 show it.
void install_turnkit_setup_dialogs();

}  // namespace turnkit_ui
