/*
 * Builds the three pages of the turning setup sheet and moves values between their controls and
 * one TurnVerifySetupSolid, held by reference. The pages write at different times. Stock stores a
 * length when its field loses focus and asks for a redraw, while Tool Position keeps its entries
 * until Store. Display reports colours through a callback and leaves its slider and check box for
 * the sheet to read. FinishEntries therefore has to run before the stock settings are read, or an
 * entry still being typed is missed.
 */
#include "control/lathe/verify/ui/turn_setup_pages.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/fields/smart_field.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"
#include "ui/widgets/colour_well_button.h"

namespace lathe_verify {
namespace {

constexpr unsigned kLengthFlags = SF_EXPRESSION | SF_LENGTH;

// Labels and groups of the pages, named by the ids the language file's
// sections list for them.
constexpr int kDisplayView = 1744, kDisplayColours = 1745, kBackgroundLabel = 1747, kStockColourLabel = 1748,
              kToolColourLabel = 1749, kSlowLabel = 1770, kFastLabel = 1771, kSpeedGroup = 1718;
// The numbers repeat from page to page (1744 is a group on all three), which works because Field
// and Button search from the page itself. Within one page an id has to stay unique.
constexpr int kToolSide = 1744, kToolPosition = 1745, kToolZLabel = 1760, kToolXLabel = 1758;
constexpr int kStockSize = 1744, kStockOrigin = 1745, kLengthLabel = 1747, kDiameterLabel = 1748, kStockText = 1751,
              kOriginZLabel = 1773, kOriginXLabel = 1757;

const char* const kStockTextEnglish =
    "Enter the usable dimensions of the stock piece, excluding the amount clamped in the spindle chuck. Set the "
    "origin of the stock based on where your 0,0 is set on the machine relative to the left center of the stock.";

QLabel* label(int id, const char* text) { return ui::with_control_id(new QLabel(QString::fromUtf8(text)), id); }

}  // namespace

// ---- every page ------------------------------------------------------------------------

CPropTurnVerifyBase::CPropTurnVerifyBase(int templateId, TurnVerifySetupSolid& settings, ControlContext* context)
    : CPropertyPageBase(templateId, 0, nullptr, context), settings_(settings) {}

// The edit and the managed field are tied together by `id` alone: Field uses it to find the
// widget, FindField to find the value.
QLineEdit* CPropTurnVerifyBase::AddLengthField(QFormLayout* form, int labelId, const char* text, int id, double value) {
    auto* edit = ui::with_control_id(new QLineEdit, id);
    form->addRow(label(labelId, text), edit);
    AddField(id, kLengthFlags, value);
    return edit;
}

QLineEdit* CPropTurnVerifyBase::Field(int id) const { return ui::find_control_as<QLineEdit>(this, id); }

// Replays a lost focus for each managed field, so an entry takes the same path as when the
// operator tabs away. On the Stock page that path ends in TakeEntry; the Display page lists no
// fields, so nothing happens there.
void CPropTurnVerifyBase::FinishEntries() {
    for (int id : FieldIds()) OnCommand(ui::make_wparam(static_cast<unsigned>(id), ui::EN_KILLFOCUS), 0);
}

// ---- Display ---------------------------------------------------------------------------

CPropTurnVerDisp::CPropTurnVerDisp(TurnVerifySetupSolid& settings, bool lockedStock, ControlContext* context)
    : CPropTurnVerifyBase(1554, settings, context) {
    auto* rows = new QVBoxLayout(this);
    auto* colours = ui::with_control_id(new QGroupBox(QStringLiteral("Colors")), kDisplayColours);
    auto* wellRow = new QHBoxLayout(colours);
    const TurnColours& now = turn_colours();
    const struct {
        int labelId, wellId;
        const char* text;
        ColourRef colour;
    } wells[] = {{kBackgroundLabel, kBackgroundWell, "Background", now.background},
                 {kStockColourLabel, kStockWell, "Stock", now.stock},
                 {kToolColourLabel, kToolWell, "Tool", now.tool}};
    // The array index is the colour number: well i reports i, and the sheet's SetColour takes 0 as
    // background, 1 as stock and the rest as tool. The order of the table above must match that.
    for (int i = 0; i < 3; ++i) {
        auto* well = ui::with_control_id(new ui::ColourWellButton, wells[i].wellId);
        well->setObjectName(QString("ColourWell%1").arg(i));
        well->setColour(ui::colour_from_colorref(wells[i].colour));
        // The well's choice reaches the sheet through its signal; the
        // window message it also sends finds no handler here.
        connect(well, &ui::ColourWellButton::colourChosen, this, [this, i](const QColor& colour) {
            // The sheet sets this callback after the page is built, so it can still be empty.
            if (colourChosen) colourChosen(i, ui::colour_to_colorref(colour));
        });
        wellRow->addWidget(label(wells[i].labelId, wells[i].text));
        wellRow->addWidget(well);
        wells_[i] = well;
    }
    wells_[1]->setEnabled(!lockedStock);
    rows->addWidget(colours);

    auto* speedBox = ui::with_control_id(new QGroupBox(QStringLiteral("Verify Speed:")), kSpeedGroup);
    auto* speedRow = new QHBoxLayout(speedBox);
    speed_ = ui::with_control_id(new QSlider(Qt::Horizontal), kSpeed);
    // The range comes before the value: a new QSlider ends at 99, so a speed of 100 set first
    // would be cut to 99. Moving the slider writes nothing; the sheet reads it in Apply.
    speed_->setRange(0, 100);
    speed_->setValue(settings.updateSpeed);
    speedRow->addWidget(label(kSlowLabel, "Slow"));
    speedRow->addWidget(speed_);
    speedRow->addWidget(label(kFastLabel, "Fast"));
    rows->addWidget(speedBox);
    autoRefresh_ = ui::with_control_id(new QCheckBox(QStringLiteral("Auto &Refresh on Resize")), kAutoRefresh);
    autoRefresh_->setChecked(settings.autoRefresh);
    rows->addWidget(autoRefresh_);

    auto* view = ui::with_control_id(new QGroupBox(QStringLiteral("View")), kDisplayView);
    auto* buttons = new QHBoxLayout(view);
    const struct {
        int id;
        const char* text;
    } kButtons[] = {{kZoomIn, "&+"},   {kZoomOut, "&-"},  {kAll, "&All"},     {kUp, "\u2191"},
                    {kDown, "\u2193"}, {kLeft, "\u2190"}, {kRight, "\u2192"}, {kCentre, "O"}};
    for (const auto& b : kButtons) {
        // The arrows are not ASCII, hence fromUtf8.
        auto* button = ui::with_control_id(new QPushButton(QString::fromUtf8(b.text)), b.id);
        button->setAutoRepeat(true);  // held or clicked fast, the view keeps moving
        buttons->addWidget(button);
    }
    rows->addWidget(view);
    rows->addStretch();
}

QPushButton* CPropTurnVerDisp::Button(int id) const { return ui::find_control_as<QPushButton>(this, id); }

// Lists the controls that carry words. The zoom, arrow and centre buttons show symbols and are
// left out.
std::vector<int> CPropTurnVerDisp::TranslatedControls() const {
    return {kDisplayView,      kDisplayColours,  kBackgroundLabel,
            kStockColourLabel, kToolColourLabel, kSlowLabel,
            kFastLabel,        kSpeedGroup,      kAll,
            kAutoRefresh};
}

// ---- Tool Position ---------------------------------------------------------------------

CPropTurnVerTool::CPropTurnVerTool(TurnVerifySetupSolid& settings, ControlContext* context)
    : CPropTurnVerifyBase(1555, settings, context), openedAbove_(settings.toolAboveStock) {
    auto* rows = new QVBoxLayout(this);
    auto* position = ui::with_control_id(new QGroupBox(QStringLiteral("Initial Tool Position")), kToolPosition);
    auto* form = new QFormLayout(position);
    // Index 0 of initToolPos is Z and index 1 is X, the order DoDataExchange and Store use too.
    AddLengthField(form, kToolZLabel, "Z:", kZ, settings.initToolPos[0]);
    AddLengthField(form, kToolXLabel, "X:", kX, settings.initToolPos[1]);
    rows->addWidget(position);
    auto* side = ui::with_control_id(new QGroupBox(QStringLiteral("Tool Side")), kToolSide);
    auto* sideRows = new QVBoxLayout(side);
    // Both buttons end up in the same group box, so Qt keeps them exclusive and above_ alone tells
    // the side.
    above_ = ui::with_control_id(new QRadioButton(QStringLiteral("Above Stock")), kAbove);
    below_ = ui::with_control_id(new QRadioButton(QStringLiteral("Below Stock")), kBelow);
    (settings.toolAboveStock ? above_ : below_)->setChecked(true);
    sideRows->addWidget(above_);
    sideRows->addWidget(below_);
    rows->addWidget(side);
    rows->addStretch();
}

std::vector<int> CPropTurnVerTool::TranslatedControls() const {
    return {kToolSide, kToolPosition, kToolZLabel, kToolXLabel, kAbove, kBelow};
}

void CPropTurnVerTool::DoDataExchange(DataExchange& dx) {
    if (dx.saving) return;  // the entries go over on OK (Store)
    for (int i = 0; i < 2; ++i) DDX_Field(dx, i == 0 ? kZ : kX, Settings().initToolPos[i]);
}

// The side is compared with the one at opening, so switching to Below and back is no change. The
// fields go by their edited mark, not by a comparison of values.
bool CPropTurnVerTool::IsChanged() const {
    return IsFieldChanged(kZ) || IsFieldChanged(kX) || above_->isChecked() != openedAbove_;
}

void CPropTurnVerTool::Store(TurnVerifySetupSolid& settings) {
    if (IsFieldChanged(kZ)) settings.initToolPos[0] = FindField(kZ)->value;
    if (IsFieldChanged(kX)) settings.initToolPos[1] = FindField(kX)->value;
    settings.toolAboveStock = above_->isChecked();
}

// ---- Stock -----------------------------------------------------------------------------

namespace {

// The value a stock field shows, and the setting it edits.
double shown_stock_value(const TurnVerifySetupSolid& s, int id) {
    // The origins change sign here: a stockOrigin[0] of -2 is shown as 2. The default case serves
    // kOriginX, so a further managed field would need its own case here and in take_stock_value.
    switch (id) {
    case CPropTurnStock::kLength: return s.stockDims[0];
    case CPropTurnStock::kDiameter: return s.stockDims[1];
    case CPropTurnStock::kOriginZ: return -s.stockOrigin[0];
    default: return -s.stockOrigin[1];
    }
}

// Exact inverse of shown_stock_value: an origin typed as 3 is stored as -3. The two must change
// together, because TakeEntry compares the shown value with the entry to decide whether there is
// anything to store.
void take_stock_value(TurnVerifySetupSolid& s, int id, double value) {
    switch (id) {
    case CPropTurnStock::kLength: s.stockDims[0] = value; break;
    case CPropTurnStock::kDiameter: s.stockDims[1] = value; break;
    case CPropTurnStock::kOriginZ: s.stockOrigin[0] = -value; break;
    default: s.stockOrigin[1] = -value; break;
    }
}

}  // namespace

CPropTurnStock::CPropTurnStock(TurnVerifySetupSolid& settings, bool lockedStock, ControlContext* context)
    : CPropTurnVerifyBase(157, settings, context), locked_(lockedStock), openedChuck_(settings.showChuck) {
    auto* rows = new QVBoxLayout(this);
    auto* text = label(kStockText, kStockTextEnglish);
    text->setWordWrap(true);
    rows->addWidget(text);
    auto* size = ui::with_control_id(new QGroupBox(QStringLiteral("Stock Size")), kStockSize);
    auto* sizeForm = new QFormLayout(size);
    AddLengthField(sizeForm, kLengthLabel, "&Length (Z):", kLength, shown_stock_value(settings, kLength));
    AddLengthField(sizeForm, kDiameterLabel, "&Diameter (X):", kDiameter, shown_stock_value(settings, kDiameter));
    rows->addWidget(size);
    auto* origin = ui::with_control_id(new QGroupBox(QStringLiteral("Stock Origin")), kStockOrigin);
    auto* originForm = new QFormLayout(origin);
    AddLengthField(originForm, kOriginZLabel, "&Z Axis:", kOriginZ, shown_stock_value(settings, kOriginZ));
    AddLengthField(originForm, kOriginXLabel, "&X Axis:", kOriginX, shown_stock_value(settings, kOriginX));
    rows->addWidget(origin);
    // Runs after the four fields are added, because Field finds an edit by its id. The chuck check
    // box below stays usable on a locked stock.
    for (int id : FieldIds()) Field(id)->setReadOnly(locked_);
    showChuck_ = ui::with_control_id(new QCheckBox(QStringLiteral("Show &Chuck and Origin Marker")), kShowChuck);
    // Set before the connection is made, so opening the page does not count as a toggle and ask
    // for a redraw.
    showChuck_->setChecked(settings.showChuck);
    connect(showChuck_, &QCheckBox::toggled, this, [this](bool checked) {
        // Written at once, not on OK, which is why IsChanged compares the setting with
        // openedChuck_.
        Settings().showChuck = checked;
        RefreshPreview();
    });
    rows->addWidget(showChuck_);
    rows->addStretch();
}

std::vector<int> CPropTurnStock::TranslatedControls() const {
    return {kStockSize, kStockOrigin,  kLengthLabel,  kDiameterLabel,
            kStockText, kOriginZLabel, kOriginXLabel, kShowChuck};
}

// The limits are for the shown value: length 0.1 to 12, diameter 0.1 to 4, either origin -10 to
// 10. The origin range is symmetric, so the negated value that is stored fits the same limits.
double CPropTurnStock::GetMinValue(int id) {
    switch (id) {
    case kLength: return kShortestStock;
    case kDiameter: return kThinnestStock;
    case kOriginZ:
    case kOriginX: return -kFarthestOrigin;
    default: return CPropTurnVerifyBase::GetMinValue(id);
    }
}

double CPropTurnStock::GetMaxValue(int id) {
    switch (id) {
    case kLength: return kLongestStock;
    case kDiameter: return kThickestStock;
    case kOriginZ:
    case kOriginX: return kFarthestOrigin;
    default: return CPropTurnVerifyBase::GetMaxValue(id);
    }
}

void CPropTurnStock::DoDataExchange(DataExchange& dx) {
    // Saving takes the lost-focus path, so the locked and edited tests of TakeEntry hold here as
    // well.
    if (dx.saving) return FinishEntries();
    for (int id : FieldIds()) {
        // A local is needed because an origin is shown negated and no member holds the shown
        // number.
        double shown = shown_stock_value(Settings(), id);
        DDX_Field(dx, id, shown);
    }
}

// Claims all notifications of a managed field but acts on lost focus alone, so the settings do not
// follow each keystroke. Other ids, such as the chuck check box with its own signal, are reported
// as not handled.
bool CPropTurnStock::OnControlCommand(int id, unsigned notification) {
    if (!FindField(id)) return false;
    if (notification == ui::EN_KILLFOCUS) TakeEntry(id);
    return true;
}

void CPropTurnStock::TakeEntry(int id) {
    if (locked_ || !IsFieldChanged(id)) return;
    // An edited field stays edited: every later focus change, page change and
    // OK comes here again, and only a new value is worth a redraw.
    const double value = FindField(id)->value;
    // With a length of 4 edited to 5, the first lost focus stores 5 and redraws; the next finds 5
    // equal to 5 and stops. Exact comparison is enough, because the entry is stored unrounded and
    // a change of sign loses nothing.
    if (shown_stock_value(Settings(), id) == value) return;
    take_stock_value(Settings(), id, value);
    RefreshPreview();
}

bool CPropTurnStock::IsChanged() const {
    // Tested before the lock, since the chuck can be switched on a locked stock too.
    if (Settings().showChuck != openedChuck_) return true;
    if (locked_) return false;
    for (int id : FieldIds())
        if (IsFieldChanged(id)) return true;
    return false;
}

}  // namespace lathe_verify
