#pragma once
// "Setup Machine": the stock, its material and the 3D verifier; the vise
// or the fourth-axis chuck with its step clamps and the vise's output; the
// tool changer's mounting. A second 3D control shows a preview on the
// model folder's "SETUP.3DC" when that file exists. OK refuses an empty
// stock, writes everything into the 3D machine model and saves it.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "control/panels/dialogs/dlg_base.h"
#include "control/verify/machine3d/machine_setup.h"

class QComboBox;
class QFrame;
class QTabWidget;

namespace machine3d {

class SetupPreview;

class CDlgSetupMachine : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 395;
    static constexpr int kTabs = 1294, kLength = 1296, kWidth = 1297, kHeight = 1298, kSpacer = 1299;
    static constexpr int kThreshold = 1300, kViseX = 1301, kViseY = 1302, kAngle = 1303, kStockOffset = 1304;
    static constexpr int kAtcX = 1305, kAtcY = 1306, kClampAngle = 1307, kClampShift = 1308;
    static constexpr int kMaterial = 1293, kSwatch = 1292, kEditColour = 1309, kVerifier = 1295;
    static constexpr int kVise = 1291, kAngleList = 1289, kOutput = 1357, kNO = 1664, kNC = 1665;
    static constexpr int kClamp = 1282, kInUse = 1281, kStepClamp = 1283, kStepBlock = 1284, kChanger = 1288;
    static constexpr int kRedirectCamera = 1287, kDragImage = 1286, kDefaultCamera = 1285, kPreview = 1353;
    static constexpr int kHelpTopic = 19;

    // `modelFolder`: where "SETUP.3DC" is looked for; `onAccepted` runs
    // after the model took the settings (the verification window's replay).
    CDlgSetupMachine(CVirtualMill& model, int modelIndex, std::string modelFolder, int firstTab = 0,
                     QWidget* parent = nullptr);
    ~CDlgSetupMachine() override;

    MachineSetup setup;
    std::function<void(const MachineSetup&)> onAccepted;
    std::function<bool(int& colour)> pickColour;  // the colour dialog by default

    bool HasPreview() const;
    QComboBox* Combo(int id) const;
    // Combo reactions as the operator's choice makes them.
    void ChooseMaterial(int index);
    void ChooseVise(int type);
    void ChooseAngle(int index);
    void ChooseClamp(int entry);
    void ChooseChanger(int kind);
    // A click in the preview selects the clamp under the cursor.
    void PickClamp();

    double GetMaxValue(int id) override;
    double GetMinValue(int id) override;

public slots:
    void accept() override;

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;
    void keyPressEvent(QKeyEvent* event) override;
    std::string DialogSection() const override { return "DlgSetupMachineMill"; }
    std::vector<int> TranslatedControls() const override;

private:
    void BuildControls(int firstTab);
    void FillLists();
    void ShowMaterial();
    void ShowViseControls();
    void ShowClamp();
    void TakeEdits();
    void Rebuild(bool fixture, bool stock, bool changer);

    CVirtualMill& model_;
    std::string modelFolder_;
    bool initialising_ = true;
    double clampAngle_ = 0, clampShift_ = 0;
    QTabWidget* tabs_ = nullptr;
    QFrame* swatch_ = nullptr;
    QWidget* previewArea_ = nullptr;
    std::unique_ptr<SetupPreview> preview_;
};

}  // namespace machine3d
