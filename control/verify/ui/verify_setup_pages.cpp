/*
 * Builds the View, Stock and Options pages of the verify setup, which edit the setup groups and
 * show the result through a centre-line player, both handed in by the creator. An edit goes into
 * the groups, UpdatePreview passes them to the player, and MarkChanged records that the page was
 * edited. Each page has its own preview button, so a page that becomes active opens the player on
 * its button again and takes over angles set elsewhere.
 */
#include "control/verify/ui/verify_setup_pages.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/fields/smart_field.h"
#include "control/verify/centerline_projection.h"
#include "control/verify/ui/verify_preview_button.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"

namespace verify {
namespace {

constexpr int kPreviewGroup = 1744;
// The group ids are used again on the other pages: 1745 is "Verify type" on the View page and
// "Stock size" on the Stock page.
constexpr int kGroupA = 1745;
constexpr int kGroupB = 1747;
constexpr double kLargestZoom = 10000;
constexpr double kSmallestZoom = 0.0001;

QPushButton* push_button(int id, const char* text) {
    return ui::with_control_id(new QPushButton(QString::fromUtf8(text)), id);
}

}  // namespace

// ---- every page ----------------------------------------------------------------

CPropVerifyBase::CPropVerifyBase(int templateId, QString caption, VerifySetupGroups* groups, CCenterLinePlayer* preview,
                                 ControlContext* context)
    : CPropertyPageBase(templateId, 0, nullptr, context),
      title_(std::move(caption)),
      groups_(groups),
      preview_(preview) {
    auto* row = new QHBoxLayout(this);
    // This column stands to the left of the preview. The derived constructors fill it through
    // Controls().
    controls_ = new QVBoxLayout;
    row->addLayout(controls_);
    auto* group = ui::with_control_id(new QGroupBox(QStringLiteral("Preview:")), kPreviewGroup);
    auto* grid = new QGridLayout(group);
    button_ = new CVerPreviewButton(preview_, group);
    tilt_ = ui::with_control_id(new QScrollBar(Qt::Vertical), kTiltBar);
    turn_ = ui::with_control_id(new QScrollBar(Qt::Horizontal), kTurnBar);
    tilt_->setRange(0, 180);
    // Ends at 359 because 360 degrees is the same view as 0.
    turn_->setRange(0, 359);
    for (QScrollBar* bar : {tilt_, turn_}) bar->setSingleStep(1), bar->setPageStep(10);
    grid->addWidget(button_, 0, 0);
    grid->addWidget(tilt_, 0, 1);
    grid->addWidget(turn_, 1, 0);
    row->addWidget(group);
    connect(turn_, &QScrollBar::valueChanged, this, [this](int v) { OnTurn(v); });
    connect(tilt_, &QScrollBar::valueChanged, this, [this](int v) { OnTilt(v); });
    button_->onDrag = [this](int dx, int dy) { OnDrag(dx, dy); };
    button_->onZoom = [this](bool out) {
        groups_->settings.relativeScale *= out ? kZoomStepOut : kZoomStepIn;
        ViewChanged();
    };
}

void CPropVerifyBase::SyncBars() {
    // Without the blockers setValue would call OnTurn and OnTilt, which would write the bars'
    // whole degrees back and mark the page changed. An angle of 45.5 would become 45 just by
    // showing the page.
    const QSignalBlocker a(turn_), b(tilt_);
    turn_->setValue(static_cast<int>(groups_->settings.viewTheta));
    // The tilt bar runs against the angle: a viewPhi of 60 puts it at 120. OnTilt applies the same
    // subtraction the other way.
    tilt_->setValue(static_cast<int>(180 - groups_->settings.viewPhi));
}

void CPropVerifyBase::OnSetActive() {
    SyncBars();
    UpdatePreview();
}

// Refreshes the picture without marking the page changed, so it also serves where nothing was
// edited, as on activation.
void CPropVerifyBase::UpdatePreview() {
    VerifySettings& s = groups_->settings;
    // The origin is the middle of the button: 88, 72 for its fixed size of 176 by 144.
    s.viewOrigin[0] = button_->width() / 2;
    s.viewOrigin[1] = button_->height() / 2;
    // At a relativeScale of 1 the stock's X length fills the width of the button: a length of 352
    // gives 176 / 352 = 0.5. A length of zero or less keeps the old scale and avoids a division by
    // zero.
    if (s.stockSize[0] > 0) s.viewScale = button_->width() * s.relativeScale / s.stockSize[0];
    preview_->CopySetup(s);
    preview_->SetCLineSetup(groups_->cline);
    preview_->Open(button_);
    button_->update();
}

void CPropVerifyBase::ViewChanged() {
    UpdatePreview();
    MarkChanged();
}

void CPropVerifyBase::OnTurn(int value) {
    groups_->settings.viewTheta = value;
    ViewChanged();
}

void CPropVerifyBase::OnTilt(int value) {
    groups_->settings.viewPhi = 180 - value;
    ViewChanged();
}

void CPropVerifyBase::OnDrag(int dx, int dy) {
    VerifySettings& s = groups_->settings;
    // Two pixels make one degree. fmod keeps the sign of its first argument, so a negative result
    // is lifted by 360: from 10, a drag of -40 gives -10 and then 350.
    s.viewTheta = std::fmod(s.viewTheta + dx / 2.0, 360.0);
    if (s.viewTheta < 0) s.viewTheta += 360;
    // The tilt stops at its ends instead of wrapping. Dragging down lowers the angle: from 90, a
    // step of 20 gives 80.
    s.viewPhi = std::clamp(s.viewPhi - dy / 2.0, 0.0, 180.0);
    SyncBars();
    ViewChanged();
}

// ---- View ------------------------------------------------------------------------

CPropVerView::CPropVerView(VerifySetupGroups* groups, CCenterLinePlayer* preview, ControlContext* context)
    : CPropVerifyBase(159, QStringLiteral("View"), groups, preview, context) {
    auto* type = ui::with_control_id(new QGroupBox(QStringLiteral("Verify type")), kGroupA);
    auto* typeRows = new QVBoxLayout(type);
    typeRows->addWidget(ui::with_control_id(new QRadioButton(QStringLiteral("&Solid")), kSolid));
    typeRows->addWidget(ui::with_control_id(new QRadioButton(QStringLiteral("&Centerline")), kCenterline));
    auto* view = ui::with_control_id(new QGroupBox(QStringLiteral("View")), kGroupB);
    auto* grid = new QGridLayout(view);
    grid->addWidget(push_button(kTop, "&Top"), 0, 0);
    grid->addWidget(push_button(kFront, "&Front"), 0, 1);
    grid->addWidget(push_button(kIsometric, "&Isometric"), 0, 2);
    grid->addWidget(push_button(kZoomIn, "&+"), 1, 0);
    grid->addWidget(push_button(kZoomOut, "&-"), 1, 1);
    grid->addWidget(push_button(kAll, "&All"), 1, 2);
    auto* note =
        ui::with_control_id(new QLabel(QStringLiteral("The Preview represents the Centerline view.  The Solid view is "
                                                      "unaffected by the zoom amount and may differ slightly from the "
                                                      "preview.")),
                            kNote);
    note->setWordWrap(true);
    Controls()->addWidget(type);
    Controls()->addWidget(view);
    Controls()->addWidget(note);
    Controls()->addStretch();
}

std::vector<int> CPropVerView::TranslatedControls() const {
    return {kSolid,   kCenterline, kTop,  kFront,        kIsometric, kZoomIn,
            kZoomOut, kAll,        kNote, kPreviewGroup, kGroupA,    kGroupB};
}

void CPropVerView::OnInitDialog() {
    CPropVerifyBase::OnInitDialog();
    // A player type other than the centre line selects the Solid button.
    const int type = Groups().settings.playerType == PLAYER_CENTERLINE ? kCenterline : kSolid;
    if (auto* radio = ui::find_control_as<QRadioButton>(this, type)) radio->setChecked(true);
}

// The caller passes in the result of its limit test. A refused step beeps and leaves both the
// scale and the page's changed state alone.
void CPropVerView::Zoom(double factor, bool allowed) {
    if (!allowed) {
        QApplication::beep();
        return;
    }
    Groups().settings.relativeScale *= factor;
    ViewChanged();
}

// Scales the view so that the projected height of the stock fills nine tenths of the preview's
// height. Only the vertical extent is measured; the width plays no part.
void CPropVerView::FitAll() {
    // Brings viewScale and viewOrigin into line with the current relativeScale, since the
    // transform below is built from the settings.
    UpdatePreview();
    VerifySettings& s = Groups().settings;
    const ViewTransform transform = ViewTransform::FromSettings(s);
    // Starting from the opposite infinities makes the first corner set both bounds.
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (const auto& corner : stock_corners(s)) {
        const double y = transform.Apply(corner.data())[1];
        low = std::min(low, y), high = std::max(high, y);
    }
    // The goal is 1.8 times half the preview height. With a height of 144 that is 129.6, so a
    // projected span of 64.8 doubles the scale. A span of almost nothing leaves the scale alone,
    // which avoids dividing by zero.
    if (high - low > 1e-9) s.relativeScale *= 1.8 * (Preview()->height() / 2.0) / (high - low);
    ViewChanged();
}

bool CPropVerView::OnControlCommand(int id, unsigned notification) {
    if (notification != ui::BN_CLICKED) return false;
    VerifySettings& s = Groups().settings;
    // Goes through OnSetActive and not ViewChanged, because the scroll bars have to follow the new
    // angles too. The page is then marked separately.
    auto angles = [&](double phi, double theta) {
        s.viewPhi = phi, s.viewTheta = theta;
        OnSetActive();
        MarkChanged();
    };
    switch (id) {
    case kTop: angles(0, 0); return true;
    case kFront: angles(90, 0); return true;
    case kIsometric: angles(60, 60); return true;
    // The limits look at the scale before the step, so the last step allowed can carry it past the
    // limit.
    case kZoomIn: Zoom(kZoomStepIn, s.relativeScale <= kLargestZoom); return true;
    case kZoomOut: Zoom(kZoomStepOut, s.relativeScale >= kSmallestZoom); return true;
    case kAll: FitAll(); return true;
    case kSolid:
    case kCenterline:
        s.playerType = id == kSolid ? PLAYER_SOLID : PLAYER_CENTERLINE;
        ViewChanged();
        return true;
    default: return false;
    }
}

// ---- Stock -----------------------------------------------------------------------

namespace {

struct StockField {
    int id;
    const char* label;
};
// Length, width, height, spacer; origin X, Y, Z; initial tool position X, Y, Z.
constexpr StockField kStockFields[] = {
    {1134, "&Length (X):"}, {1135, "&Width (Y):"}, {1136, "&Height (Z):"}, {1140, "&Spacer (Z):"}, {1137, "X:"},
    {1138, "Y:"},           {1139, "Z:"},          {1141, "X:"},           {1142, "Y:"},           {1143, "Z:"}};

// Maps a field id to the setting it edits: 1138 gives stockOrigin[1] and 1142 gives
// initialToolPos[1]. The default branch assumes 1141 to 1143, and other ids would index outside
// the array, so pass only ids from kStockFields. The result refers into `s` and lives no longer
// than it.
double& stock_value(VerifySettings& s, int id) {
    switch (id) {
    case 1134: return s.stockSize[0];
    case 1135: return s.stockSize[1];
    case 1136: return s.stockSize[2];
    case 1140: return s.spacerSize[2];
    case 1137:
    case 1138:
    case 1139: return s.stockOrigin[id - 1137];
    default: return s.initialToolPos[id - 1141];
    }
}

// The spacer counts as a size although its id lies apart from the other three.
bool is_size(int id) { return (id >= 1134 && id <= 1136) || id == 1140; }

}  // namespace

CPropVerStock::CPropVerStock(VerifySetupGroups* groups, CCenterLinePlayer* preview, ControlContext* context,
                             bool lockedStock)
    : CPropVerifyBase(157, QStringLiteral("Stock"), groups, preview, context), locked_(lockedStock) {
    auto* sizes = ui::with_control_id(new QGroupBox(QStringLiteral("Stock size")), 1745);
    auto* origin = ui::with_control_id(new QGroupBox(QStringLiteral("Stock origin")), 1747);
    auto* tool = ui::with_control_id(new QGroupBox(QStringLiteral("Initial tool position")), 1748);
    // Runs in step with kStockFields: four sizes, three origins, three tool positions. A field
    // added or moved there needs the same change here.
    QGroupBox* boxes[] = {sizes, sizes, sizes, sizes, origin, origin, origin, tool, tool, tool};
    int index = 0;
    for (const StockField& f : kStockFields) {
        QGroupBox* box = boxes[index++];
        // The first field of a box creates its grid and the later ones find it. The cast holds
        // because these boxes get no other kind of layout.
        auto* grid = box->layout() ? static_cast<QGridLayout*>(box->layout()) : new QGridLayout(box);
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(QString::fromUtf8(f.label)), row, 0);
        auto* edit = ui::with_control_id(new QLineEdit, f.id);
        // A locked stock makes the three sizes and the spacer read-only; origin and tool position
        // stay editable.
        edit->setReadOnly(locked_ && is_size(f.id));
        grid->addWidget(edit, row, 1);
        AddField(f.id, SF_EXPRESSION | SF_LENGTH, stock_value(Groups().settings, f.id));
    }
    for (QGroupBox* box : {sizes, origin, tool}) Controls()->addWidget(box);
    Controls()->addStretch();
}

std::vector<int> CPropVerStock::TranslatedControls() const { return {1744, 1745, 1747, 1748}; }

double CPropVerStock::GetMinValue(int id) {
    // Has to come before is_size, which is true for the spacer as well: a spacer may be 0 while
    // the stock sizes have a smallest value.
    if (id == kSpacer) return 0;
    if (is_size(id)) return kSmallestStock;
    return CPropVerifyBase::GetMinValue(id);
}

double CPropVerStock::GetMaxValue(int id) {
    // Locked sizes cannot be edited here, so they get the base class's upper limit. The lower
    // limit above holds either way.
    if (is_size(id) && !locked_) return kLargestStock;
    return CPropVerifyBase::GetMaxValue(id);
}

void CPropVerStock::DoDataExchange(DataExchange& dx) {
    for (const StockField& f : kStockFields) DDX_Field(dx, f.id, stock_value(Groups().settings, f.id));
}

bool CPropVerStock::OnControlCommand(int id, unsigned notification) {
    // Ids that are not fields of this page are reported as not handled.
    if (!FindField(id)) return false;
    if (notification == ui::EN_CHANGE) MarkChanged();
    // While the user types, the page is only marked; the values are read when the focus leaves a
    // field, so a half-typed expression is not evaluated. The preview follows only if UpdateData
    // succeeds. Leaving the spacer reads nothing and redraws nothing.
    if (notification == ui::EN_KILLFOCUS && id != kSpacer && UpdateData(true)) UpdatePreview();
    return true;
}

// ---- Options ---------------------------------------------------------------------

CPropVerOptions::CPropVerOptions(VerifySetupGroups* groups, CCenterLinePlayer* preview, ControlContext* context)
    : CPropVerifyBase(158, QStringLiteral("Options"), groups, preview, context) {
    auto* solid = ui::with_control_id(new QGroupBox(QStringLiteral("Solid")), 1745);
    (new QVBoxLayout(solid))
        ->addWidget(ui::with_control_id(new QCheckBox(QStringLiteral("Auto-&Refresh")), kSolidRefresh));
    auto* line = ui::with_control_id(new QGroupBox(QStringLiteral("Centerline")), 1747);
    auto* rows = new QVBoxLayout(line);
    rows->addWidget(ui::with_control_id(new QCheckBox(QStringLiteral("&Auto-Refresh")), kLineRefresh));
    rows->addWidget(ui::with_control_id(new QCheckBox(QStringLiteral("Show &Tool")), kShowTool));
    rows->addWidget(ui::with_control_id(new QCheckBox(QStringLiteral("Show &Rapid Moves")), kShowRapid));
    Controls()->addWidget(solid);
    Controls()->addWidget(line);
    Controls()->addStretch();
}

std::vector<int> CPropVerOptions::TranslatedControls() const {
    return {kSolidRefresh, kLineRefresh, kShowTool, kShowRapid, 1744, 1745, 1747};
}

void CPropVerOptions::DoDataExchange(DataExchange& dx) {
    // The two auto-refresh boxes are separate settings, one in the solid group and one in the
    // centre-line group.
    DDX_Check(dx, kSolidRefresh, Groups().solid.autoRefresh);
    DDX_Check(dx, kLineRefresh, Groups().cline.autoRefresh);
    DDX_Check(dx, kShowTool, Groups().cline.showTool);
    DDX_Check(dx, kShowRapid, Groups().cline.showRapid);
}

// Show Tool only changes the drawing from now on; the others need a replay.
bool CPropVerOptions::OnControlCommand(int id, unsigned notification) {
    if (notification != ui::BN_CLICKED) return false;
    // Reads the one box that was clicked, so its value reaches the groups at once, without a full
    // data exchange. A box that is not found counts as 0.
    auto checked = [this](int control) {
        auto* box = ui::find_control_as<QCheckBox>(this, control);
        return box && box->isChecked() ? 1 : 0;
    };
    switch (id) {
    case kShowTool:
        Groups().cline.showTool = checked(kShowTool);
        // Redraws the preview but, unlike the other three options, does not mark the page changed.
        UpdatePreview();
        return true;
    case kShowRapid:
        Groups().cline.showRapid = checked(kShowRapid);
        MarkChanged();
        return true;
    case kSolidRefresh:
        Groups().solid.autoRefresh = checked(kSolidRefresh);
        MarkChanged();
        return true;
    case kLineRefresh:
        Groups().cline.autoRefresh = checked(kLineRefresh);
        MarkChanged();
        return true;
    default: return false;
    }
}

}  // namespace verify
