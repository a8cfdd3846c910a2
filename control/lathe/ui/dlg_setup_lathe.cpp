/*
 * Edits a virtual lathe's setup on four tabs and previews the changes while they are made. The
 * constructor copies the lathe's settings into members and builds the pages, then OnInitDialog()
 * registers the fields and sets the controls. While the dialog is open, edits and sliders feed
 * DrawPreview() and OnTailstock(), which already change the shared stock colour and the tailstock
 * in view. accept() validates, and Store() writes the copy back. Leaving in another way goes
 * through PutPreviewsBack(), which restores the colour and tailstock remembered at opening.
 */
#include "control/lathe/ui/dlg_setup_lathe.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "control/kernel/core/control_context.h"
#include "control/lathe/ui/stock_preview_button.h"
#include "control/panels/common/panel_strings.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/fields/smart_field.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "control/services/language/translate.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"
#include "ui/resources/bitmap_registry.h"

namespace lathe {

namespace {

// Stands in as the limit for fields that have no real one, such as origins and tool positions,
// which may be negative.
constexpr double kWide = 1e6;
// Added to the free travel while the holder type is 2, the collet entry of the holder list.
constexpr double kColletExtraTravel = 2.7;
constexpr char kRestartQuestion[] =
    "Warning: If you change the Tool Turret\\Post, the application\nwill be restarted for the changes to take "
    "effect.\nAre you sure you want to change it?";
// The four direction pictures have consecutive ids: direction 0 to 3 is added to this, giving 381
// to 384.
constexpr int kFirstPicture = 381;
// The edits whose every change redraws the stock preview.
constexpr int kStockFields[] = {CDlgSetupLathe::kLength, CDlgSetupLathe::kDiameter, CDlgSetupLathe::kThreshold,
                                CDlgSetupLathe::kOriginZ, CDlgSetupLathe::kOriginX};

// Colours are packed with red in the lowest byte. 16711680 (Blue Wax) is 0xFF0000, which unpacks
// to red 0, green 0, blue 255.
QColor qcolor_of(int color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

// English texts through the language file's application strings.
QString text_of(const char* english) {
    std::string text = english;
    shell::translate_app_string(text);
    return QString::fromStdString(text);
}

// "Stock Dimensions (%s):" with the length unit.
QString with_unit(const char* format, bool metric) {
    // The unit goes in after the translation, so the language file is searched for the same text
    // in inches and in millimetres.
    QString text = text_of(format);
    return text.replace(QStringLiteral("%s"), QString::fromStdString(panels::get_units_suffix(metric)));
}

// The tool post as seen from the operator: the holder and the tool's tip
// pointing the way the direction mounts it (drawn when the program carries
// no picture of its own).
QImage tool_post_picture(int direction) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(QColor(90, 90, 100));
    p.drawRect(22, 14, 20, 20);
    p.setBrush(QColor(230, 200, 0));
    // Direction 0 points the tip up, 1 down, 2 left and 3 right: the half (below 2 or not) picks
    // the axis, odd or even picks the side. OnDirection() and Store() build the number the same
    // way.
    const bool vertical = direction < 2, second = direction % 2 == 1;
    QPolygon tip;
    if (vertical)
        tip << QPoint(28, second ? 34 : 14) << QPoint(36, second ? 34 : 14) << QPoint(32, second ? 46 : 2);
    else
        tip << QPoint(second ? 42 : 22, 20) << QPoint(second ? 42 : 22, 28) << QPoint(second ? 62 : 2, 24);
    p.drawPolygon(tip);
    return image;
}

// Takes two neighbouring cells, the label in `column` and the edit in the next one, so groups on
// the same row must start at least two columns apart.
void place_group(QGridLayout* grid, QWidget* parent, int row, int column, int id, const char* label) {
    grid->addWidget(new QLabel(text_of(label), parent), row, column);
    grid->addWidget(setup_ui::edit(parent, id), row, column + 1);
}

}  // namespace

// A position that fits comes back unchanged. With a free travel of 5, base 4 and quill 2 are 1 too
// long: the base becomes 3 if it moved, otherwise the quill becomes 1. Where the other part alone
// exceeds the travel, the moved one stops at 0 and the sum is still too long; Store() therefore
// calls this once for each part.
lathe_vm::Pair fit_tailstock(double freeTravel, lathe_vm::Pair position, bool baseMoved) {
    if (freeTravel - position.first - position.second >= 0) return position;
    if (baseMoved)
        position.first = std::max(0.0, freeTravel - position.second);
    else
        position.second = std::max(0.0, freeTravel - position.first);
    return position;
}

// Fills the working copy before any page is built, because the pages depend on it: TailstockPage()
// scales its sliders by baseTravel_ and quillTravel_. The lathe itself is only read here.
CDlgSetupLathe::CDlgSetupLathe(QWidget* parent, lathe_vm::CVirtualLathe& lathe, SetupLatheHost host, int initialTab)
    : CDlgBase(kTemplateId, parent, lathe.Context()), lathe_(lathe), host_(std::move(host)) {
    setWindowTitle(text_of("Setup Machine"));
    // A CVirtualVDK brings its own tailstock travels; any other lathe gets 8.3 and 2.5 inches.
    const auto* vdk = dynamic_cast<const lathe_vm::CVirtualVDK*>(&lathe_);
    baseTravel_ = vdk ? vdk->tailBaseTravel : 8.3;
    quillTravel_ = vdk ? vdk->tailQuillTravel : 2.5;
    length_ = lathe_.stockSize.first;
    diameter_ = lathe_.stockSize.second;
    const lathe_verify::TurnVerifySetupSolid verify =
        host_.verifySetup ? host_.verifySetup() : lathe_verify::TurnVerifySetupSolid{};
    // The fields show the player's origin with the sign turned round. DrawPreview() and Store()
    // negate it again before handing it on.
    originZ_ = -verify.stockOrigin[0];
    originX_ = -verify.stockOrigin[1];
    threshold_ = lathe_.stockPolygon;
    for (std::size_t s = 0; s < 8; ++s) {
        stationZ_[s] = lathe_.toolPosSt[s].first;
        stationX_[s] = lathe_.toolPosSt[s].second;
    }
    angle_ = lathe_.atcAngle;
    postZ_ = lathe_.toolPostToolPos.first;
    postX_ = lathe_.toolPostToolPos.second;
    base_ = lathe_.tailStock.first;
    quill_ = lathe_.tailStock.second;
    verify3D_ = lathe_.verify3D == 1 ? 1 : 0;
    // Clamped because it is used as an index into the five entries of kLatheMaterials.
    material_index_ = std::clamp(lathe_.stockMaterial, 0, 4);
    viseType_ = lathe_.viseType;
    color_ = lathe_.stockColor;
    turretOn_ = lathe_.ChangerPresent();
    // What PutPreviewsBack() and accept() compare with or return to. The colour is taken from the
    // shared player colours, not from the lathe's stockColor, since the shared one is what the
    // preview overwrites.
    openingColor_ = static_cast<int>(lathe_verify::turn_colours().stock);
    openingTurret_ = turretOn_;
    openingTailstock_ = lathe_.tailStock;

    tabs_ = new QTabWidget(this);
    ui::set_control_id(tabs_, kTabs);
    tabs_->addTab(StockPage(), text_of("Stock"));
    tabs_->addTab(HolderPage(), text_of("Stock Holder"));
    tabs_->addTab(TurretPage(), text_of("Tool Turret\\Post"));
    tabs_->addTab(TailstockPage(), text_of("Tailstock"));
    // preview_ is created by StockPage(), so this has to follow the building of the tabs.
    preview_->SetSetup(verify);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    setup_ui::ok_cancel(this, buttons, false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);
    tabs_->setCurrentIndex(std::clamp(initialTab, 0, 3));
    // Connected after the first tab is selected, so that selecting it does not call ShowPage() on
    // controls that are still empty; OnInitDialog() calls it once they are filled.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) { ShowPage(tab); });
}

// Covers a dialog destroyed without passing through done(); after done() the call has nothing left
// to do.
CDlgSetupLathe::~CDlgSetupLathe() { PutPreviewsBack(); }

QWidget* CDlgSetupLathe::StockPage() {
    const bool metric = Metric();
    auto* page = new QWidget;
    auto* dims = new QGroupBox(with_unit("Stock Dimensions (%s):", metric), page);
    ui::set_control_id(dims, 1317);
    auto* dimGrid = new QGridLayout(dims);
    place_group(dimGrid, dims, 0, 0, kLength, "&Length (Z):");
    place_group(dimGrid, dims, 1, 0, kDiameter, "&Diameter (X):");
    auto* origin = new QGroupBox(text_of("Stock Origin"), page);
    auto* originGrid = new QGridLayout(origin);
    place_group(originGrid, origin, 0, 0, kOriginZ, "&Z Axis:");
    place_group(originGrid, origin, 1, 0, kOriginX, "&X Axis:");
    auto* verifier = new QGroupBox(page);
    auto* verifierGrid = new QGridLayout(verifier);
    verifierGrid->addWidget(setup_ui::check(verifier, "Show 3D &Verifier", kVerifier), 0, 0, 1, 3);
    place_group(verifierGrid, verifier, 1, 0, kThreshold, "&Threshold:");
    verifierGrid->addWidget(setup_ui::label(verifier, panels::get_units_suffix(metric).c_str(), kUnit), 1, 2);
    auto* surface = new QGroupBox(text_of("Surface"), page);
    auto* surfaceRow = new QHBoxLayout(surface);
    surfaceRow->addWidget(new QLabel(text_of("Material:"), surface));
    material_ = new QComboBox(surface);
    ui::set_control_id(material_, kMaterial);
    for (const LatheMaterial& m : kLatheMaterials) material_->addItem(text_of(m.name));
    surfaceRow->addWidget(material_);
    surfaceRow->addWidget(setup_ui::label(surface, "Color:", kColorLabel));
    swatch_ = new QLabel(surface);
    ui::set_control_id(swatch_, kSwatch);
    swatch_->setFixedSize(40, 18);
    swatch_->setAutoFillBackground(true);
    surfaceRow->addWidget(swatch_);
    surfaceRow->addWidget(setup_ui::button(surface, "Edit Color...", kEditColor));
    preview_ = new StockPreviewButton(page);
    ui::set_control_id(preview_, kPreview);
    preview_->setProperty("reportsOwnCommands", true);
    auto* left = new QVBoxLayout;
    left->addWidget(dims);
    left->addWidget(origin);
    left->addWidget(verifier);
    left->addWidget(surface);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left);
    layout->addWidget(preview_, 1);
    // activated reports the user's choices, not setCurrentIndex(), which is why OnInitDialog()
    // calls OnMaterial() itself. The holder list works the same way.
    connect(material_, &QComboBox::activated, this, [this](int i) { OnMaterial(i); });
    return page;
}

QWidget* CDlgSetupLathe::HolderPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    holder_ = new QComboBox(page);
    ui::set_control_id(holder_, kHolder);
    // Only the DIDO offers its holders; the other lathes keep the one they have.
    if (host_.modelIndex == 1)
        for (const char* h : {"Manual Stock Holder", "Air Stock Holder", "5C Collet Stock Holder"})
            holder_->addItem(text_of(h));
    form->addRow(text_of("Select &Holder:"), holder_);
    connect(holder_, &QComboBox::activated, this, [this] { OnHolder(); });
    return page;
}

QWidget* CDlgSetupLathe::TurretPage() {
    const bool metric = Metric();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(setup_ui::check(page, "Enable &Tool Turret", kTurret));
    auto* stations = new QGroupBox(with_unit("Tools Positions (%s):", metric), page);
    ui::set_control_id(stations, kStationGroup);
    auto* grid = new QGridLayout(stations);
    // Two columns: stations 1, 3, 5, 7 and 2, 4, 6, 8.
    for (int s = 0; s < 8; ++s) {
        // Each station takes five columns: its number, then label and edit for Z and for X.
        // Station 6 (s = 5) lands in row 2 from column 5, with Z in columns 6 and 7 and X in 8 and
        // 9.
        const int row = s / 2, column = (s % 2) * 5;
        grid->addWidget(new QLabel(QStringLiteral("%1:").arg(s + 1), stations), row, column);
        place_group(grid, stations, row, column + 1, kStationZ[static_cast<std::size_t>(s)], "Z:");
        place_group(grid, stations, row, column + 3, kStationX[static_cast<std::size_t>(s)], "X:");
    }
    layout->addWidget(stations);
    auto* post = new QGroupBox(text_of("Tool Post Position:"), page);
    ui::set_control_id(post, kPostGroup);
    auto* postGrid = new QGridLayout(post);
    auto* places = new QButtonGroup(post);
    int column = 0;
    for (auto [id, text] : {std::pair{kTop, "Top"}, std::pair{kMiddle, "Middle"}, std::pair{kBottom, "Bottom"}}) {
        QRadioButton* b = setup_ui::radio(post, text, id);
        places->addButton(b);
        postGrid->addWidget(b, 0, column++);
    }
    place_group(postGrid, post, 1, 0, kAngle, "Angle (deg) :");
    layout->addWidget(post);
    auto* tool = new QGroupBox(text_of("Tool Position:"), page);
    ui::set_control_id(tool, kToolGroup);
    auto* toolGrid = new QGridLayout(tool);
    place_group(toolGrid, tool, 0, 0, kPostZ, "Z:");
    place_group(toolGrid, tool, 0, 2, kPostX, "X:");
    // Two groups, because radio buttons under one parent would otherwise exclude each other:
    // orientation and side must each keep a choice of their own.
    auto* orientation = new QButtonGroup(tool);
    auto* side = new QButtonGroup(tool);
    for (auto [id, text, group] : {std::tuple{kVertical, "Vertical", orientation},
                                   std::tuple{kHorizontal, "Horizontal", orientation},
                                   std::tuple{kFirstSide, "Top", side}, std::tuple{kSecondSide, "Bottom", side}}) {
        QRadioButton* b = setup_ui::radio(tool, text, id);
        group->addButton(b);
        // Orientation fills column 0 and side column 1, with the first choice of each in row 1 and
        // the second in row 2.
        toolGrid->addWidget(b, id == kVertical || id == kFirstSide ? 1 : 2, id == kVertical || id == kHorizontal ? 0 : 1);
    }
    picture_ = new QPushButton(tool);
    ui::set_control_id(picture_, kPicture);
    picture_->setProperty("reportsOwnCommands", true);
    picture_->setFixedSize(70, 54);
    picture_->setIconSize(QSize(64, 48));
    toolGrid->addWidget(picture_, 1, 2, 2, 2);
    layout->addWidget(tool);
    layout->addStretch(1);
    return page;
}

QWidget* CDlgSetupLathe::TailstockPage() {
    const bool metric = Metric();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // The range is rounded, not cut off, so that a product a hair below a whole number does not
    // lose the last step. A travel of 8.3 gives 0 to 830.
    auto slider = [page](int id, double travel) {
        auto* s = new QSlider(Qt::Horizontal, page);
        ui::set_control_id(s, id);
        // Hundredths of an inch.
        s->setRange(0, static_cast<int>(std::lround(travel * 100)));
        return s;
    };
    auto* baseGroup = new QGroupBox(with_unit("Base Position (%s):", metric), page);
    ui::set_control_id(baseGroup, kBaseGroup);
    auto* baseRow = new QHBoxLayout(baseGroup);
    baseRow->addWidget(setup_ui::edit(baseGroup, kBase));
    baseSlider_ = slider(kBaseSlider, baseTravel_);
    baseRow->addWidget(baseSlider_, 1);
    auto* quillGroup = new QGroupBox(with_unit("Quill Position (%s):", metric), page);
    ui::set_control_id(quillGroup, kQuillGroup);
    auto* quillRow = new QHBoxLayout(quillGroup);
    quillRow->addWidget(setup_ui::edit(quillGroup, kQuill));
    quillSlider_ = slider(kQuillSlider, quillTravel_);
    quillRow->addWidget(quillSlider_, 1);
    layout->addWidget(baseGroup);
    layout->addWidget(quillGroup);
    layout->addStretch(1);
    // The first flag names the part that gives way when the two do not fit, the second says that
    // the sliders hold the new values. valueChanged also fires when the program moves a slider;
    // adjusting_ stops that from coming back in.
    connect(baseSlider_, &QSlider::valueChanged, this, [this] { OnTailstock(true, true); });
    connect(quillSlider_, &QSlider::valueChanged, this, [this] { OnTailstock(false, true); });
    return page;
}

void CDlgSetupLathe::OnInitDialog() {
    for (int id : {kLength, kDiameter, kOriginZ, kOriginX, kPostZ, kPostX, kBase, kQuill}) AddField(id, SF_LENGTH, 0);
    AddField(kThreshold, SF_LENGTH, 0);
    for (std::size_t s = 0; s < 8; ++s) {
        AddField(kStationZ[s], SF_LENGTH, 0);
        AddField(kStationX[s], SF_LENGTH, 0);
    }
    AddField(kAngle, 0, 0);  // degrees in either unit
    // While this is set, DrawPreview() and OnTailstock() return at once, so filling the controls
    // one by one neither draws a half-set stock nor moves the tailstock.
    initialising_ = true;
    CDlgBase::OnInitDialog();
    material_->setCurrentIndex(material_index_);
    OnMaterial(material_index_);
    if (host_.modelIndex == 1) holder_->setCurrentIndex(std::clamp(viseType_, 0, 2));
    // Called even on a lathe without a holder list, since it also loads limits_, the upper bounds
    // for length and diameter.
    OnHolder();
    if (auto* b = ui::find_control_as<QCheckBox>(this, kTurret)) b->setChecked(turretOn_);
    // Splits the direction into its two radio choices. 3, for example, checks Horizontal and the
    // second side, which OnDirection() then labels "Right".
    const int direction = std::clamp(lathe_.toolPostDirect, 0, 3);
    ui::find_control_as<QRadioButton>(this, direction < 2 ? kVertical : kHorizontal)->setChecked(true);
    ui::find_control_as<QRadioButton>(this, direction % 2 == 0 ? kFirstSide : kSecondSide)->setChecked(true);
    const int place = std::clamp(lathe_.toolPostPos, 0, 2);
    // Relies on kTop, kMiddle and kBottom being consecutive ids in the order of toolPostPos;
    // Store() reads them back the same way.
    ui::find_control_as<QRadioButton>(this, kTop + place)->setChecked(true);
    OnDirection();
    {
        const QSignalBlocker b(baseSlider_), q(quillSlider_);
        baseSlider_->setValue(static_cast<int>(base_ * 100));
        quillSlider_->setValue(static_cast<int>(quill_ * 100));
    }
    initialising_ = false;
    if (layout()) layout()->activate();  // the preview gets its size before it is drawn
    // The one draw that makes up for those held back during the initialisation, so it must come
    // after the flag is cleared.
    DrawPreview();
    ShowPage(tabs_->currentIndex());
}

// Moves the edits and the verifier check between controls and working copy. The lists and radio
// buttons are not part of it: their values are taken by their handlers or read directly in
// Store().
void CDlgSetupLathe::DoDataExchange(DataExchange& dx) {
    DDX_Field(dx, kLength, length_);
    DDX_Field(dx, kDiameter, diameter_);
    DDX_Field(dx, kOriginZ, originZ_);
    DDX_Field(dx, kOriginX, originX_);
    DDX_Field(dx, kThreshold, threshold_);
    DDX_Check(dx, kVerifier, verify3D_);
    for (std::size_t s = 0; s < 8; ++s) {
        DDX_Field(dx, kStationZ[s], stationZ_[s]);
        DDX_Field(dx, kStationX[s], stationX_[s]);
    }
    DDX_Field(dx, kAngle, angle_);
    DDX_Field(dx, kPostZ, postZ_);
    DDX_Field(dx, kPostX, postX_);
    DDX_Field(dx, kBase, base_);
    DDX_Field(dx, kQuill, quill_);
}

// Bounds are in inches, apart from the angle. Those for length and diameter change with the
// holder, because OnHolder() refills limits_.
double CDlgSetupLathe::GetMaxValue(int id) {
    switch (id) {
    case kLength: return limits_[0];
    case kDiameter: return limits_[1];
    case kThreshold: return 0.1;
    case kAngle: return 360;
    case kBase: return baseTravel_;
    case kQuill: return quillTravel_;
    default: return kWide;
    }
}

double CDlgSetupLathe::GetMinValue(int id) {
    switch (id) {
    // Zero is allowed here for length and diameter too; accept() turns it down with a message of
    // its own.
    case kLength:
    case kDiameter:
    case kBase:
    case kQuill: return 0;
    case kThreshold: return 0.004;
    case kAngle: return -360;
    default: return -kWide;
    }
}

// Brings the controls in line with the tab, the material and the turret flag. Plastic, the last
// material, swaps the colour label for the edit button. With the turret on, the stations replace
// the tool post groups and the tailstock controls are enabled.
void CDlgSetupLathe::ShowPage(int tab) {
    const bool plastic = material_->currentIndex() == 4;
    for (int id : {1317, kVerifier, kThreshold, kPreview}) setup_ui::show_control(this, id, tab == 0);
    setup_ui::show_control(this, kEditColor, plastic);
    setup_ui::show_control(this, kColorLabel, !plastic);
    setup_ui::show_control(this, kStationGroup, turretOn_);
    setup_ui::show_control(this, kPostGroup, !turretOn_);
    setup_ui::show_control(this, kToolGroup, !turretOn_);
    for (int id : {kBase, kBaseSlider, kQuill, kQuillSlider}) setup_ui::enable_control(this, id, turretOn_);
    // The stock length or holder may have changed on another tab, so the positions are fitted anew
    // when the tailstock tab is shown, with the base giving way.
    if (tab == 3) OnTailstock(true, false);
}

// Used while the user is still typing, when the entry may be incomplete. Leading digits are
// enough: "2.5x" reads as 2.5. An empty or non-numeric entry falls back to the field's last value.
// In metric mode the entry is converted, so 50.8 returns 2 inches.
double CDlgSetupLathe::QuietValue(int id) const {
    const auto* edit = ui::find_control_as<QLineEdit>(this, id);
    const std::string text = edit ? edit->text().toStdString() : std::string();
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) {
        const SmartField* field = const_cast<CDlgSetupLathe*>(this)->FindField(id);
        return field ? field->value : 0;
    }
    return Metric() ? value / 25.4 : value;
}

void CDlgSetupLathe::SetField(int id, double value) {
    if (SmartField* field = FindField(id)) {
        field->value = value;
        ShowFieldValue(*field);
        // Cleared after the text is written, so a value set by the program does not count as an
        // entry by the user.
        field->modified = 0;
    }
}

int CDlgSetupLathe::PreviewsDrawn() const { return preview_ ? preview_->Draws() : 0; }

void CDlgSetupLathe::DrawPreview() {
    if (initialising_ || !preview_) return;
    // Read from the edits, because length_, diameter_ and the origin members are not updated until
    // the next data exchange.
    const double dims[2] = {QuietValue(kLength), QuietValue(kDiameter)};
    const double origin[2] = {-QuietValue(kOriginZ), -QuietValue(kOriginX)};
    // The players share their colours: the verification shows this one too
    // until the dialog is left.
    lathe_verify::turn_colours().stock = static_cast<lathe_verify::ColourRef>(color_);
    preview_->Draw(dims, origin);
}

// A material with a colour of its own replaces the current one: Steel sets 8421504. Plastic has -1
// and keeps whatever colour was set before, as the starting point for "Edit Color...".
void CDlgSetupLathe::OnMaterial(int index) {
    material_index_ = std::clamp(index, 0, 4);
    const int chosen = kLatheMaterials[static_cast<std::size_t>(material_index_)].color;
    if (chosen >= 0) color_ = chosen;
    // Needed because the choice of material decides whether the colour label or the edit button is
    // visible.
    ShowPage(tabs_->currentIndex());
    ShowColor();
    DrawPreview();
}

void CDlgSetupLathe::ShowColor() {
    QPalette palette = swatch_->palette();
    palette.setColor(QPalette::Window, qcolor_of(color_));
    swatch_->setPalette(palette);
}

// Lathes without the holder list pass -1 as the type and leave viseType_ alone. The limits are
// reloaded in either case and take effect through GetMaxValue().
void CDlgSetupLathe::OnHolder() {
    const int type = host_.modelIndex == 1 ? holder_->currentIndex() : -1;
    if (host_.modelIndex == 1) viseType_ = type;
    lathe_.GetStockLimits(limits_, type, false);
    DrawPreview();
}

// The side buttons serve both orientations, so their texts change between Top/Bottom and
// Left/Right. Horizontal with the second side gives direction 3 and picture 384; a picture that
// cannot be loaded is drawn by tool_post_picture().
void CDlgSetupLathe::OnDirection() {
    const bool horizontal = ui::find_control_as<QRadioButton>(this, kHorizontal)->isChecked();
    const bool second = ui::find_control_as<QRadioButton>(this, kSecondSide)->isChecked();
    ui::find_control_as<QRadioButton>(this, kFirstSide)->setText(text_of(horizontal ? "Left" : "Top"));
    ui::find_control_as<QRadioButton>(this, kSecondSide)->setText(text_of(horizontal ? "Right" : "Bottom"));
    const int direction = (horizontal ? 2 : 0) + (second ? 1 : 0);
    QImage image = ui::load_bitmap(kFirstPicture + direction);
    if (image.isNull()) image = tool_post_picture(direction);
    picture_->setIcon(QIcon(QPixmap::fromImage(image)));
    picture_->setProperty("picture", kFirstPicture + direction);
}

// Uses the length as typed, so the tailstock reacts before OK. With a base travel of 8.3 and a
// stock length of 4 this gives 4.3, or 7.0 with holder type 2. Long stock can make it negative,
// which fit_tailstock() answers by stopping at 0.
double CDlgSetupLathe::FreeTravel() const {
    const int type = host_.modelIndex == 1 ? holder_->currentIndex() : lathe_.viseType;
    return baseTravel_ - QuietValue(kLength) + (type == 2 ? kColletExtraTravel : 0);
}

// Takes both positions from the side that changed, sliders or edits, fits them and updates the
// other side. Setting a control here raises its change notice again, and adjusting_ ends that
// second call at once.
void CDlgSetupLathe::OnTailstock(bool baseMoved, bool fromSlider) {
    if (adjusting_ || initialising_) return;
    adjusting_ = true;
    const lathe_vm::Pair moved = fromSlider ? lathe_vm::Pair{baseSlider_->value() / 100.0, quillSlider_->value() / 100.0}
                                            : lathe_vm::Pair{QuietValue(kBase), QuietValue(kQuill)};
    const lathe_vm::Pair fitted = fit_tailstock(FreeTravel(), moved, baseMoved);
    base_ = fitted.first;
    quill_ = fitted.second;
    // The side the user is working on is rewritten only if the fit changed its values, so typing
    // is not disturbed. With a free travel of 5 and the quill at 1, dragging the base to 4.5 puts
    // it back to 4.0 and both sides are set.
    if (fromSlider || fitted != moved) {
        SetField(kBase, base_);
        SetField(kQuill, quill_);
    }
    if (!fromSlider || fitted != moved) {
        baseSlider_->setValue(static_cast<int>(base_ * 100));
        quillSlider_->setValue(static_cast<int>(quill_ * 100));
    }
    adjusting_ = false;
    // Moves the lathe's tailstock right away, before OK; openingTailstock_ is kept to undo it.
    lathe_.PlaceTailStock(fitted);
    lathe_.SendCommand("RENDER");
}

// Edit changes are dealt with here alone, and an edit that is not listed returns false. Clicks
// without a case of their own go on to the base class.
bool CDlgSetupLathe::OnControlCommand(int id, unsigned notification) {
    if (notification == ui::EN_CHANGE) {
        if (std::find(std::begin(kStockFields), std::end(kStockFields), id) != std::end(kStockFields)) {
            DrawPreview();
            return true;
        }
        if (id == kBase || id == kQuill) {
            // The part being typed is the one that gives way if the two no longer fit.
            OnTailstock(id == kBase, false);
            return true;
        }
        return false;
    }
    if (notification != ui::BN_CLICKED) return CDlgBase::OnControlCommand(id, notification);
    switch (id) {
    case kVerifier:
        verify3D_ = ui::find_control_as<QCheckBox>(this, kVerifier)->isChecked() ? 1 : 0;
        return true;
    case kEditColor:
        // The host works on a copy, so a cancelled choice, or a host without a colour dialog,
        // leaves color_ as it was.
        if (int c = color_; host_.pickColor && host_.pickColor(c)) {
            color_ = c;
            ShowColor();
            DrawPreview();
        }
        return true;
    case kTurret:
        // Changes just the working copy and the visible groups; the lathe learns of it in Store().
        turretOn_ = ui::find_control_as<QCheckBox>(this, kTurret)->isChecked();
        ShowPage(tabs_->currentIndex());
        return true;
    case kVertical:
    case kHorizontal:
    case kFirstSide:
    case kSecondSide: OnDirection(); return true;
    default: return CDlgBase::OnControlCommand(id, notification);
    }
}

// Expects a successful UpdateData(true) beforehand, since it writes the members and not the edits'
// texts. The radio buttons and the holder list are read from their controls here.
void CDlgSetupLathe::Store() {
    lathe_.stockSize = {length_, diameter_};
    lathe_.verify3D = verify3D_;
    lathe_.stockPolygon = threshold_;
    lathe_.stockColor = color_;
    lathe_.stockMaterial = material_index_;
    // A lathe without the holder list keeps its holder.
    if (host_.modelIndex == 1) lathe_.viseType = holder_->currentIndex();
    lathe_.SetChangerPresent(turretOn_);
    for (std::size_t s = 0; s < 8; ++s) lathe_.toolPosSt[s] = {stationZ_[s], stationX_[s]};
    lathe_.atcAngle = angle_;
    lathe_.toolPostToolPos = {postZ_, postX_};
    for (int i = 0; i < 3; ++i)
        if (ui::find_control_as<QRadioButton>(this, kTop + i)->isChecked()) lathe_.toolPostPos = i;
    const bool horizontal = ui::find_control_as<QRadioButton>(this, kHorizontal)->isChecked();
    const bool second = ui::find_control_as<QRadioButton>(this, kSecondSide)->isChecked();
    lathe_.toolPostDirect = (horizontal ? 2 : 0) + (second ? 1 : 0);
    const double travel = FreeTravel();
    // Fitted twice, so that the result fits even if the quill alone is too long. With a travel of
    // 2, base 1 and quill 3, the first call sets the base to 0 and the second cuts the quill to 2.
    lathe_.tailStock = fit_tailstock(travel, fit_tailstock(travel, {base_, quill_}, true), false);
    // Follows the last of the assignments, so the settings are serialized with all the new values
    // in place.
    lathe_.SerializeSettings(true);
    // Set before the replay below, which takes the stock colour from here and is handed only size
    // and origin.
    lathe_verify::turn_colours().stock = static_cast<lathe_verify::ColourRef>(color_);
    const double dims[2] = {length_, diameter_};
    const double origin[2] = {-originZ_, -originX_};
    if (host_.replayVerification) host_.replayVerification(dims, origin);
}

void CDlgSetupLathe::accept() {
    // A failed exchange keeps the dialog open with nothing stored.
    if (!UpdateData(true)) return;
    if (length_ <= 0 || diameter_ <= 0) {
        shell::message_box_tr("Invalid stock dimension(s)!", shell::MB_OK);
        return;
    }
    // Compared with the state at opening, so switching the turret off and on again asks nothing.
    // Answering No returns to the dialog before anything is stored.
    const bool turretChanged = turretOn_ != openingTurret_;
    // Asked as it is: the question has no entry in the language files.
    if (turretChanged && shell::show_message(kRestartQuestion, shell::MB_YESNO | shell::MB_ICONQUESTION |
                                                                   shell::MB_DEFBUTTON2) != shell::IDYES)
        return;
    Store();
    // Has to be set before reject() or accept(), because both end in done(), where
    // PutPreviewsBack() would otherwise undo the tailstock and colour just stored.
    ok_ = true;  // what was stored stays, restart or not
    if (turretChanged) {
        if (host_.restartWithTurret) host_.restartWithTurret(turretOn_);
        // Closes with the rejected result although the settings were stored: the caller sees an
        // accepted dialog only when no restart was asked for.
        QDialog::reject();
        return;
    }
    QDialog::accept();
}

// Both accept() and reject() arrive here, so the previews are put back before the dialog closes,
// not when it is destroyed.
void CDlgSetupLathe::done(int result) {
    PutPreviewsBack();
    CDlgBase::done(result);
}

// Does nothing after OK. leftAlready_ limits it to one run, as done() and the destructor both call
// it and a second run could overwrite changes made to the lathe in between.
void CDlgSetupLathe::PutPreviewsBack() {
    if (ok_ || leftAlready_) return;
    leftAlready_ = true;
    // Left without OK: the tailstock and the verification's colour go back.
    lathe_.PlaceTailStock(openingTailstock_);
    lathe_.SendCommand("RENDER");
    lathe_verify::turn_colours().stock = static_cast<lathe_verify::ColourRef>(openingColor_);
}

}  // namespace lathe
