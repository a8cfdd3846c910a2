#pragma once
// "Setup Cell": the scene environment of the 3D window, one tab per group
// (backdrop, ground, building, floor, table): shown or not, and a picture
// from the group's texture folder or a plain colour. The table offers only
// Show.

#include <array>
#include <functional>
#include <string>

#include "control/panels/dialogs/dlg_base.h"
#include "control/verify/machine3d/ui/environment_group.h"

class QCheckBox;
class QFrame;
class QLabel;
class QRadioButton;
class QTabBar;

namespace machine3d {

class CDlgSetupCell : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 392;
    static constexpr int kTabs = 1393, kShow = 1392, kTextureGroup = 1395, kPicture = 1391, kColour = 1390;
    static constexpr int kEdit = 1394, kPreview = 1387, kSwatch = 1389, kNothing = 1396;
    static constexpr int kHelpTopic = 18;

    // Picks a picture in a folder (true with a name) and a colour (true
    // with a Windows colour value); the dialogs by default, tests replace them.
    using TexturePicker = std::function<bool(const std::string& folder, std::string& name)>;
    using ColourPicker = std::function<bool(int& colour)>;

    CDlgSetupCell(std::string resourcePath, const Environment& groups, QWidget* parent = nullptr);

    Environment groups;
    int Tab() const { return tab_; }
    void SelectTab(int tab);
    void SetPickers(TexturePicker texture, ColourPicker colour);

protected:
    bool OnControlCommand(int id, unsigned notification) override;
    std::string DialogSection() const override { return "DlgSetupCell"; }
    std::vector<int> TranslatedControls() const override { return {kShow, kTextureGroup, kPicture, kColour, kEdit, 1, 2}; }

private:
    void ShowTab();
    void Edit();
    EnvironmentGroup& Group() { return groups[static_cast<std::size_t>(tab_)]; }

    std::string resourcePath_;
    int tab_ = 0;
    bool showing_ = false;
    TexturePicker pickTexture_;
    ColourPicker pickColour_;
    QTabBar* tabBar_ = nullptr;
    QCheckBox* show_ = nullptr;
    QRadioButton *picture_ = nullptr, *colour_ = nullptr;
    QLabel* preview_ = nullptr;
    QFrame* swatch_ = nullptr;
    QLabel* nothing_ = nullptr;
};

}  // namespace machine3d
