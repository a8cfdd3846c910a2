#pragma once
// The pages of the verification settings sheet: View, Stock and Options.
// Each page edits the sheet's copies of the three setting groups and shows
// the sheet's centre-line preview, turned and tilted by its scroll bars or
// a drag and zoomed by a right click.

#include <QString>

#include "control/panels/dialogs/property_page_base.h"
#include "control/verify/centerline_player.h"
#include "control/verify/verify_settings.h"

class QScrollBar;
class QVBoxLayout;

namespace verify {

class CVerPreviewButton;

// The sheet's working copies.
struct VerifySetupGroups {
    VerifySettings settings;
    VerifySetupCLine cline;
    VerifySetupSolid solid;
};

inline constexpr double kZoomStepIn = 1.1;
inline constexpr double kZoomStepOut = 0.9090909090909091;

class CPropVerifyBase : public CPropertyPageBase {
    Q_OBJECT
public:
    static constexpr int kTurnBar = 1133;
    static constexpr int kTiltBar = 1132;

    CPropVerifyBase(int templateId, QString caption, VerifySetupGroups* groups, CCenterLinePlayer* preview,
                    ControlContext* context);

    QString Title() const { return title_; }
    bool PageChanged() const { return changed_; }
    // The page comes to the front: bars from the view angles, a new preview.
    void OnSetActive();
    void UpdatePreview();
    CVerPreviewButton* Preview() const { return button_; }

protected:
    QVBoxLayout* Controls() const { return controls_; }
    VerifySetupGroups& Groups() const { return *groups_; }
    void MarkChanged() { changed_ = true; }
    // A change of the view: new preview, page changed.
    void ViewChanged();

private:
    void OnTurn(int value);
    void OnTilt(int value);
    void OnDrag(int dx, int dy);
    void SyncBars();

    QString title_;
    VerifySetupGroups* groups_;
    CCenterLinePlayer* preview_;
    CVerPreviewButton* button_ = nullptr;
    QScrollBar* turn_ = nullptr;
    QScrollBar* tilt_ = nullptr;
    QVBoxLayout* controls_ = nullptr;
    bool changed_ = false;
};

class CPropVerView : public CPropVerifyBase {
    Q_OBJECT
public:
    enum : int {
        kSolid = 1120,
        kCenterline = 1121,
        kTop = 1114,
        kFront = 1116,
        kIsometric = 1115,
        kZoomIn = 1117,
        kZoomOut = 1118,
        kAll = 1119,
        kNote = 1750
    };
    CPropVerView(VerifySetupGroups* groups, CCenterLinePlayer* preview, ControlContext* context);
    // "All": the stock's projected height fills 90 % of the preview.
    void FitAll();

protected:
    std::string DialogSection() const override { return "DlgVerifySetupViewMill"; }
    std::vector<int> TranslatedControls() const override;
    bool OnControlCommand(int id, unsigned notification) override;
    void OnInitDialog() override;

private:
    void Zoom(double factor, bool allowed);
};

class CPropVerStock : public CPropVerifyBase {
    Q_OBJECT
public:
    enum : int { kLength = 1134, kWidth = 1135, kHeight = 1136, kSpacer = 1140, kOriginX = 1137, kInitialX = 1141 };
    static constexpr double kSmallestStock = 0.1;
    static constexpr double kLargestStock = 100;
    // `lockedStock`: the edition whose stock sizes are not edited here.
    CPropVerStock(VerifySetupGroups* groups, CCenterLinePlayer* preview, ControlContext* context, bool lockedStock);
    double GetMaxValue(int id) override;
    double GetMinValue(int id) override;

protected:
    std::string DialogSection() const override { return "DlgVerifySetupStockMill"; }
    std::vector<int> TranslatedControls() const override;
    void DoDataExchange(DataExchange& dx) override;
    bool OnControlCommand(int id, unsigned notification) override;

private:
    bool locked_;
};

class CPropVerOptions : public CPropVerifyBase {
    Q_OBJECT
public:
    enum : int { kSolidRefresh = 1143, kLineRefresh = 1144, kShowTool = 1142, kShowRapid = 1145 };
    CPropVerOptions(VerifySetupGroups* groups, CCenterLinePlayer* preview, ControlContext* context);

protected:
    std::string DialogSection() const override { return "DlgVerifySetupOptionsMill"; }
    std::vector<int> TranslatedControls() const override;
    void DoDataExchange(DataExchange& dx) override;
    bool OnControlCommand(int id, unsigned notification) override;
};

}  // namespace verify
