/*
 * Edits a working copy of a machine's stock, vise or chuck, step clamps and tool changer, with a
 * 3D preview of the result. `setup` is the shared state: the constructor reads it from the model,
 * the list handlers and DoDataExchange() write to it, and Rebuild() passes the touched parts to
 * the preview. The constructor builds the controls and fills the lists; OnInitDialog() then adds
 * the number fields, opens the preview and does the first full rebuild. accept() applies `setup`
 * to the model once the fields and the stock dimensions pass their checks.
 */
#include "control/verify/machine3d/ui/dialog_texts.h"
#include "control/verify/machine3d/ui/dlg_setup_machine.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "control/panels/common/panel_strings.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/dialogs/dialog_core.h"
#include "control/panels/fields/smart_field.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "control/services/language/translate.h"
#include "control/verify/machine3d/ui/setup_preview.h"
#include "platform/files/files.h"
#include "ui/controls/control_id.h"

namespace machine3d {

namespace {

// The first three entries must stay length, width, height: DoDataExchange() pairs them by position
// with setup.stock[0] to [2]. The list also decides which edits rebuild the preview when they are
// finished.
constexpr int kLengthFields[] = {CDlgSetupMachine::kLength, CDlgSetupMachine::kWidth,       CDlgSetupMachine::kHeight,
                                 CDlgSetupMachine::kSpacer, CDlgSetupMachine::kViseX,       CDlgSetupMachine::kViseY,
                                 CDlgSetupMachine::kAngle,  CDlgSetupMachine::kStockOffset, CDlgSetupMachine::kAtcX,
                                 CDlgSetupMachine::kAtcY,   CDlgSetupMachine::kClampShift};
// Click modes handed to the preview's ToggleClick() and compared with what NextClick() returns.
constexpr short kClickRedirect = 4, kClickDrag = 10;

// Only the texts are translated. The handlers work with the entry's index, so the order of `items`
// carries the meaning.
QComboBox* combo(QWidget* parent, int id, std::initializer_list<const char*> items = {}) {
    auto* box = new QComboBox(parent);
    ui::set_control_id(box, id);
    for (const char* item : items) box->addItem(QString::fromStdString(translated(item)));
    return box;
}

void row(QFormLayout* form, QWidget* parent, const char* label, int id) {
    form->addRow(new QLabel(QString::fromStdString(translated(label)), parent), setup_ui::edit(parent, id));
}

}  // namespace

CDlgSetupMachine::CDlgSetupMachine(CVirtualMill& model, int modelIndex, std::string modelFolder, int firstTab,
                                   QWidget* parent)
    : CDlgBase(kTemplateId, parent),
      setup(MachineSetup::From(model, modelIndex)),
      model_(model),
      modelFolder_(std::move(modelFolder)) {
    setWindowTitle(QStringLiteral("Setup Machine"));
    SetHelpTopic(kHelpTopic);
    // `colour` is written only when a colour was chosen; a cancelled dialog returns an invalid
    // QColor and leaves it alone.
    pickColour = [this](int& colour) {
        const QColor chosen = QColorDialog::getColor(windows_colour(colour), this);
        if (!chosen.isValid()) return false;
        colour = colour_value(chosen);
        return true;
    };
    // The controls come first, because FillLists() looks the lists up by their control ids.
    BuildControls(firstTab);
    FillLists();
}

CDlgSetupMachine::~CDlgSetupMachine() = default;

void CDlgSetupMachine::BuildControls(int firstTab) {
    // From four axes on, the vise tab describes a chuck, and some labels and group ids differ. The
    // field ids stay the same, so the rest of the class needs no second set.
    const bool fourAxes = setup.axes >= 4;
    tabs_ = new QTabWidget(this);
    ui::set_control_id(tabs_, kTabs);

    auto* stockPage = new QWidget(tabs_);
    auto* dims = new QGroupBox(
        QString::fromStdString(translated("Stock Dimensions (") + panels::get_units_suffix(Metric()) + "):"),
        stockPage);
    ui::set_control_id(dims, fourAxes ? 1319 : 1317);
    auto* dimForm = new QFormLayout(dims);
    row(dimForm, dims, "&Length (X):", kLength);
    // With four axes the same field holds the diameter; it is still exchanged with setup.stock[1].
    row(dimForm, dims, fourAxes ? "Diameter(Z):" : "&Width (Y):", kWidth);
    row(dimForm, dims, "&Height (Z):", kHeight);
    row(dimForm, dims, "&Spacer (Z):", kSpacer);
    auto* surface = new QGroupBox(QString::fromStdString(translated("Surface")), stockPage);
    ui::set_control_id(surface, 1349);
    auto* surfaceRow = new QHBoxLayout(surface);
    surfaceRow->addWidget(combo(surface, kMaterial, {"Aluminum", "Steel", "Blue Wax", "Brass", "Plastic"}));
    swatch_ = new QFrame(surface);
    ui::set_control_id(swatch_, kSwatch);
    swatch_->setFixedSize(40, 20);
    swatch_->setFrameShape(QFrame::Box);
    swatch_->setAutoFillBackground(true);
    surfaceRow->addWidget(swatch_);
    surfaceRow->addWidget(setup_ui::button(surface, "Edit Color...", kEditColour));
    auto* verifier = new QGroupBox(stockPage);
    ui::set_control_id(verifier, 1352);
    auto* verifierForm = new QFormLayout(verifier);
    verifierForm->addRow(setup_ui::check(verifier, "Show 3D &Verifier", kVerifier));
    row(verifierForm, verifier, "&Threshold:", kThreshold);
    auto* stockLayout = new QVBoxLayout(stockPage);
    stockLayout->addWidget(dims);
    stockLayout->addWidget(surface);
    stockLayout->addWidget(verifier);
    stockLayout->addStretch(1);

    auto* visePage = new QWidget(tabs_);
    auto* viseForm = new QFormLayout;
    viseForm->addRow(new QLabel(QString::fromStdString(translated(fourAxes ? "Select Chuck:" : "Select &Vise:"))),
                     combo(visePage, kVise));
    auto* place = new QGroupBox(QString::fromStdString(translated("Position")), visePage);
    ui::set_control_id(place, 1354);
    auto* placeForm = new QFormLayout(place);
    row(placeForm, place, "&X Offset:", kViseX);
    row(placeForm, place, "&Y Offset:", kViseY);
    auto* angleRow = new QHBoxLayout;
    angleRow->addWidget(setup_ui::edit(place, kAngle));
    // The list offers ready angles beside the free entry; ChooseAngle() copies the chosen one into
    // the edit field.
    angleRow->addWidget(combo(place, kAngleList));
    placeForm->addRow(new QLabel(QString::fromStdString(translated("&Angle:")), place), angleRow);
    row(placeForm, place, "&Stock Offset:", kStockOffset);
    auto* connection = new QGroupBox(QString::fromStdString(translated("Connection")), visePage);
    ui::set_control_id(connection, 1355);
    auto* connectionRow = new QHBoxLayout(connection);
    connectionRow->addWidget(combo(connection, kOutput));
    connectionRow->addWidget(setup_ui::radio(connection, "NO", kNO));
    connectionRow->addWidget(setup_ui::radio(connection, "NC", kNC));
    auto* clampGroup = new QGroupBox(QString::fromStdString(translated("Step Clamps")), visePage);
    ui::set_control_id(clampGroup, 1328);
    auto* clampForm = new QFormLayout(clampGroup);
    clampForm->addRow(combo(clampGroup, kClamp), setup_ui::check(clampGroup, "In Use:", kInUse));
    clampForm->addRow(new QLabel(QString::fromStdString(translated("Step Clamp:"))),
                      combo(clampGroup, kStepClamp, {"Small", "Medium", "Large"}));
    clampForm->addRow(new QLabel(QString::fromStdString(translated("Step Block:"))),
                      combo(clampGroup, kStepBlock, {"Small", "Medium", "Large"}));
    row(clampForm, clampGroup, "Angle:", kClampAngle);
    row(clampForm, clampGroup, "Shift:", kClampShift);
    auto* viseLayout = new QVBoxLayout(visePage);
    viseLayout->addLayout(viseForm);
    viseLayout->addWidget(place);
    viseLayout->addWidget(connection);
    viseLayout->addWidget(clampGroup);
    viseLayout->addStretch(1);

    auto* atcPage = new QWidget(tabs_);
    auto* atcForm = new QFormLayout;
    atcForm->addRow(new QLabel(QString::fromStdString(translated("Select &ATC:"))),
                    combo(atcPage, kChanger, {"None", "Table Mount", "12 Station Turret"}));
    auto* atcPlace = new QGroupBox(QString::fromStdString(translated("Position")), atcPage);
    ui::set_control_id(atcPlace, 1338);
    auto* atcPlaceForm = new QFormLayout(atcPlace);
    row(atcPlaceForm, atcPlace, "&X Offset:", kAtcX);
    row(atcPlaceForm, atcPlace, "&Y Offset:", kAtcY);
    auto* atcLayout = new QVBoxLayout(atcPage);
    atcLayout->addLayout(atcForm);
    atcLayout->addWidget(atcPlace);
    atcLayout->addStretch(1);

    tabs_->addTab(stockPage, QString::fromStdString(translated("Stock")));
    tabs_->addTab(visePage, QString::fromStdString(translated(fourAxes ? "Axis 4" : "Vise")));
    // The doubled ampersand shows as a single one, since Qt takes a lone ampersand in a tab text
    // as a shortcut mark.
    tabs_->addTab(atcPage, QString::fromStdString(translated("ATC && Tool Holder")));
    // A tab number out of range opens the nearest tab: -1 gives the stock page, 7 the changer
    // page.
    tabs_->setCurrentIndex(std::clamp(firstTab, 0, 2));

    previewArea_ = new QWidget(this);
    ui::set_control_id(previewArea_, kPreview);
    previewArea_->setMinimumSize(320, 280);
    auto* cameras = new QHBoxLayout;
    struct CameraButton {
        int id;
        const char* tip;
    };
    for (const CameraButton& b :
         {CameraButton{kRedirectCamera, "Redirect Camera"}, CameraButton{kDragImage, "Drag Image"},
          CameraButton{kDefaultCamera, "Default Camera"}}) {
        QPushButton* button = setup_ui::button(this, b.tip, b.id);
        button->setToolTip(QString::fromStdString(translated(b.tip)));
        // The two click modes stay pressed while they are active; the default camera acts once and
        // has no state to show.
        button->setCheckable(b.id != kDefaultCamera);
        cameras->addWidget(button);
    }
    cameras->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(previewArea_, 1);
    right->addLayout(cameras);
    auto* body = new QHBoxLayout;
    body->addWidget(tabs_);
    body->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    setup_ui::ok_cancel(this, buttons, true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
}

QComboBox* CDlgSetupMachine::Combo(int id) const { return ui::find_control_as<QComboBox>(this, id); }

void CDlgSetupMachine::FillLists() {
    // For other models the vise list stays empty, and setting its current index later has no
    // effect.
    const bool known = setup.modelIndex == 0 || setup.modelIndex == 5 || setup.modelIndex == 8 || setup.modelIndex == 9;
    QComboBox* vise = Combo(kVise);
    // The index of an entry is the type given to SelectVise(). Entry 0 of the vises, the step
    // clamps, is tested as `viseType == 0` elsewhere, so it must stay first.
    const auto vises = setup.axes >= 4 ? std::vector<const char*>{"Compact Stock Holder", "Full Size Stock Holder"}
                                       : std::vector<const char*>{"Step Clamps", "Manual", "Dual axis", "Single axis"};
    if (known)
        for (const char* v : vises) vise->addItem(QString::fromStdString(translated(v)));
    QComboBox* output = Combo(kOutput);
    // Entry 0 means no output, so an entry's index equals its output number: entry 3 is output 3.
    output->addItem(QString::fromStdString(translated("Not Connected")));
    if (setup.modelIndex == 0 || setup.modelIndex == 5)
        for (int n = 1; n <= model_.Io().numUserOutputs; ++n) output->addItem(QString::number(n));
    // A stored output beyond the list shows the last entry, for example 9 becomes 4 where there
    // are four outputs. accept() reads the list again, so the value shown is the one that gets
    // stored.
    output->setCurrentIndex(std::clamp(setup.viseOutput, 0, output->count() - 1));
    // `activated` comes only from a choice by the user, not from setCurrentIndex(). Code that sets
    // a list itself must therefore call the matching handler too.
    connect(Combo(kMaterial), &QComboBox::activated, this, [this](int i) { ChooseMaterial(i); });
    connect(vise, &QComboBox::activated, this, [this](int i) { ChooseVise(i); });
    connect(Combo(kAngleList), &QComboBox::activated, this, [this](int i) { ChooseAngle(i); });
    connect(Combo(kClamp), &QComboBox::activated, this, [this](int i) { ChooseClamp(i); });
    connect(Combo(kChanger), &QComboBox::activated, this, [this](int i) { ChooseChanger(i); });
    connect(output, &QComboBox::activated, this, [this](int i) { setup.viseOutput = i; });
    for (int id : {kStepClamp, kStepBlock})
        connect(Combo(id), &QComboBox::activated, this, [this, id](int i) {
            // Without a selected clamp there is nowhere to store the size, and the choice changes
            // nothing in `setup`.
            if (ClampPlace* c = setup.SelectedClamp()) (id == kStepClamp ? c->clamp : c->block) = i;
            Rebuild(true, false, false);
        });
    for (int id : kLengthFields)
        if (auto* edit = ui::find_control_as<QLineEdit>(this, id))
            connect(edit, &QLineEdit::editingFinished, this, [this, id] {
                // Takes over all the fields, not just the finished one, so that the rebuild below
                // works from current values.
                TakeEdits();
                // The changer's offsets touch only the changer. All other fields here can move the
                // fixture or the stock, so those two are rebuilt together.
                const bool changer = id == kAtcX || id == kAtcY;
                Rebuild(!changer, !changer, changer);
            });
}

void CDlgSetupMachine::OnInitDialog() {
    // The angle is in degrees, so it alone goes without the length flag.
    for (int id : kLengthFields) AddField(id, id == kAngle ? 0 : SF_LENGTH, 0);
    AddField(kThreshold, SF_LENGTH | SF_EXPRESSION, 0);
    AddField(kClampAngle, 0, 0);
    CDlgBase::OnInitDialog();
    Combo(kMaterial)->setCurrentIndex(setup.material);
    ShowMaterial();
    setup_ui::enable_control(this, kThreshold, setup.verify3D != 0);
    // setCurrentIndex() does not trigger the handler, so ChooseVise() is called directly to fill
    // the angle and clamp lists. Its Rebuild() does nothing yet, as there is no preview at this
    // point.
    Combo(kVise)->setCurrentIndex(setup.axes >= 4 ? setup.chuckType : setup.viseType);
    ChooseVise(setup.axes >= 4 ? setup.chuckType : setup.viseType);
    // An absent changer shows as entry 0, "None", whatever kind is stored.
    Combo(kChanger)->setCurrentIndex(setup.changerPresent ? setup.changerKind : 0);
    // Only kind 1, the table mount, has offsets to edit. ChooseChanger() keeps the same rule.
    setup_ui::enable_control(this, kAtcX, setup.changerPresent && setup.changerKind == 1);
    setup_ui::enable_control(this, kAtcY, setup.changerPresent && setup.changerKind == 1);
    const std::filesystem::path scene = std::filesystem::path(modelFolder_) / "SETUP.3DC";
    // Without the scene file the dialog still works, just with no preview and no message.
    if (const auto file = platform::find_path_nocase(scene)) {
        if (layout()) layout()->activate();  // the preview area gets its size first
        preview_ = std::make_unique<SetupPreview>();
        // An empty text means success; otherwise it is the message to show.
        const std::string failure = preview_->Create(previewArea_, file->string(), model_.Config().machineName);
        if (!failure.empty()) {
            // Dropping the failed preview lets the null checks elsewhere treat this case like a
            // missing scene file.
            preview_.reset();
            shell::message_box_tr(failure, shell::MB_OK | shell::MB_ICONERROR);
        } else {
            // The arguments of the click are not used: PickClamp() asks the preview what lies
            // under the cursor.
            preview_->Host()->onClicked = [this](int, int) { PickClamp(); };
        }
    }
    // Must be cleared before the call below, since Rebuild() returns at once while it is set.
    initialising_ = false;
    Rebuild(true, true, true);
}

bool CDlgSetupMachine::HasPreview() const { return preview_ != nullptr; }

// Runs in both directions: with `dx.saving` the controls go to `setup`, otherwise `setup` goes to
// the controls.
void CDlgSetupMachine::DoDataExchange(DataExchange& dx) {
    for (int i = 0; i < 3; ++i) DDX_Field(dx, kLengthFields[i], setup.stock[static_cast<std::size_t>(i)]);
    DDX_Field(dx, kSpacer, setup.spacer[2]);
    DDX_Field(dx, kViseX, setup.viseX);
    DDX_Field(dx, kViseY, setup.viseZ);  // the dialog's Y is the scene's Z
    DDX_Field(dx, kAngle, setup.viseAngle);
    DDX_Field(dx, kStockOffset, setup.stockOffset);
    DDX_Field(dx, kAtcX, setup.atcX);
    DDX_Field(dx, kAtcY, setup.atcZ);
    DDX_Field(dx, kThreshold, setup.threshold);
    DDX_Check(dx, kVerifier, setup.verify3D);
    // The two radio buttons stand for one flag. Only NC is exchanged; when showing, NO is set to
    // its opposite, so 0 checks NO. When saving, NO is not read.
    int nc = setup.viseNC;
    DDX_Check(dx, kNC, nc);
    if (!dx.saving) {
        if (auto* no = ui::find_control_as<QRadioButton>(this, kNO)) no->setChecked(nc == 0);
    }
    setup.viseNC = nc;
    // With no clamp selected both clamp fields are skipped, and their contents go nowhere.
    if (ClampPlace* c = setup.SelectedClamp()) {
        // Angle and shift pass through members because a new shift has to go through SetShift()
        // and cannot be written straight into the clamp.
        if (!dx.saving) clampAngle_ = c->angle, clampShift_ = c->shift;
        DDX_Field(dx, kClampAngle, clampAngle_);
        DDX_Field(dx, kClampShift, clampShift_);
        if (dx.saving) {
            c->angle = clampAngle_;
            setup.SetShift(clampShift_);
        }
    }
}

// The limits are read from `setup` at each call instead of being fixed when the fields are added,
// so a changed setup counts at once. Offsets are not listed and get the base class's limit. For an
// angle the two methods give -360 to 360, so 400 is out of range.
double CDlgSetupMachine::GetMaxValue(int id) {
    switch (id) {
    case kLength: return setup.stockMax[0];
    case kWidth: return setup.stockMax[1];
    case kHeight: return setup.stockMax[2];
    case kSpacer: return setup.spacerMax[2];
    case kThreshold: return 0.1;
    case kAngle:
    case kClampAngle: return 360;
    case kClampShift: return setup.ShiftRange();
    default: return CDlgBase::GetMaxValue(id);
    }
}

double CDlgSetupMachine::GetMinValue(int id) {
    switch (id) {
    case kLength:
    case kWidth:
    case kHeight:
    case kSpacer:
    case kClampShift: return 0;
    // Together with the maximum of 0.1 this keeps the threshold above zero.
    case kThreshold: return 0.004;
    case kAngle:
    case kClampAngle: return -360;
    default: return CDlgBase::GetMinValue(id);
    }
}

void CDlgSetupMachine::ShowMaterial() {
    QPalette palette = swatch_->palette();
    // Windows colour values carry red in the low byte: 255 gives pure red, 65280 pure green.
    palette.setColor(QPalette::Window, windows_colour(setup.stockColor));
    swatch_->setPalette(palette);
    // Only the own material's colour can be edited.
    setup_ui::show_control(this, kEditColour, setup.material == kMaterials - 1);
}

void CDlgSetupMachine::ChooseMaterial(int index) {
    // Goes first, because ShowMaterial() reads both the material and the colour from `setup`. Only
    // the stock is rebuilt, as nothing else has changed.
    setup.SelectMaterial(index);
    ShowMaterial();
    Rebuild(false, true, false);
}

// Runs for a choice in the list and once from OnInitDialog(). SelectVise() comes first because the
// visible fields, the angle choices and the clamp list all follow from the new type.
void CDlgSetupMachine::ChooseVise(int type) {
    setup.SelectVise(model_, type);
    const bool clamps = setup.axes < 4 && setup.viseType == 0;
    // A chuck keeps only its X offset; the other position fields are hidden.
    for (int id : {kViseX, kViseY, kAngle, kAngleList, kStockOffset})
        setup_ui::show_control(this, id, setup.axes < 4 || id == kViseX);
    QComboBox* angles = Combo(kAngleList);
    // The choices can differ from vise to vise, so the list is refilled and the entry that fits
    // the current angle is selected.
    angles->clear();
    for (const std::string& a : setup.AngleChoices()) angles->addItem(QString::fromStdString(a));
    angles->setCurrentIndex(setup.AngleChoice());
    // For a vise other than the step clamps, choice 0 sets the angle to zero. `setup` and the text
    // are changed together so that they agree.
    if (setup.viseType != 0 && setup.AngleChoice() == 0) {
        setup.viseAngle = 0;
        if (auto* edit = ui::find_control_as<QLineEdit>(this, kAngle)) edit->setText(QStringLiteral("0"));
    }
    QComboBox* list = Combo(kClamp);
    list->clear();
    // "None" takes entry 0, so entry n stands for clamp n - 1: "#1" is entry 1 and clamps[0]. For
    // other vises and for chucks it is the only entry.
    list->addItem(QString::fromStdString(translated("None")));
    if (clamps)
        for (std::size_t i = 0; i < setup.clamps.size(); ++i) list->addItem(QStringLiteral("#%1").arg(i + 1));
    // Refilling the list puts it back on "None", so the selection must go too; ShowClamp() then
    // disables the clamp controls.
    setup.selectedClamp = -1;
    ShowClamp();
    Rebuild(true, true, false);
}

void CDlgSetupMachine::ChooseAngle(int index) {
    const std::vector<std::string> angles = setup.AngleChoices();
    // An index outside the list, such as the -1 of an empty one, changes nothing.
    if (index < 0 || index >= static_cast<int>(angles.size())) return;
    // std::stod reads the number at the start of the text and throws if there is none, so each
    // text from AngleChoices() has to begin with a number.
    setup.viseAngle = std::stod(angles[static_cast<std::size_t>(index)]);
    // The field is updated along with `setup`; otherwise the next saving exchange would put its
    // old angle back.
    if (SmartField* field = FindField(kAngle)) {
        field->value = setup.viseAngle;
        ShowFieldValue(*field);
    }
    Rebuild(true, true, false);
}

void CDlgSetupMachine::ChooseClamp(int entry) {
    // Undoes the shift caused by "None": entry 3 selects clamp 2, and entry 0 gives -1, no clamp.
    setup.selectedClamp = entry - 1;
    // An entry past the last clamp also ends as -1, so there is just one value for "none
    // selected".
    if (!setup.SelectedClamp()) setup.selectedClamp = -1;
    ShowClamp();
}

// Enables in two steps: "In Use" needs a selected clamp, and the sizes, angle and shift also need
// that clamp to be in use. Without a clamp the last values stay visible but disabled.
void CDlgSetupMachine::ShowClamp() {
    ClampPlace* c = setup.SelectedClamp();
    const bool inUse = c && c->inUse;
    if (auto* box = ui::find_control_as<QCheckBox>(this, kInUse)) box->setChecked(inUse);
    setup_ui::enable_control(this, kInUse, c != nullptr);
    for (int id : {kStepClamp, kStepBlock, kClampAngle, kClampShift}) setup_ui::enable_control(this, id, inUse);
    if (!c) return;
    Combo(kStepClamp)->setCurrentIndex(c->clamp);
    Combo(kStepBlock)->setCurrentIndex(c->block);
    // Values go into the fields as well as on screen, so that a later exchange does not write the
    // previous clamp's numbers into this one.
    for (auto [id, value] : {std::pair{kClampAngle, c->angle}, std::pair{kClampShift, c->shift}})
        if (SmartField* field = FindField(id)) {
            field->value = value;
            ShowFieldValue(*field);
        }
}

void CDlgSetupMachine::PickClamp() {
    // Only the step clamps of the vise tab are picked in the preview.
    if (!preview_ || tabs_->currentIndex() != 1 || setup.axes >= 4 || setup.viseType != 0) return;
    // The cursor position is global, while PickedTags() is given coordinates of the preview's host
    // widget.
    const QPoint at = preview_->Host()->mapFromGlobal(QCursor::pos());
    const int clamp = clamp_of_tags(preview_->PickedTags(at.x(), at.y()), static_cast<int>(setup.clamps.size()));
    // A negative result means that the picked tags belong to no clamp.
    if (clamp < 0) {
        shell::message_box_tr(
            "The clamp can't be mounted here. Double click on a blue marker or a clamp to edit the clamp.",
            shell::MB_OK | shell::MB_ICONINFORMATION);
        return;
    }
    // The list does not report a change made by code, so ChooseClamp() is called as well. Both
    // take the list entry, one above the clamp: clamp 2 is entry 3.
    Combo(kClamp)->setCurrentIndex(clamp + 1);
    ChooseClamp(clamp + 1);
}

void CDlgSetupMachine::ChooseChanger(int kind) {
    // Kind 0 is "None", so the presence flag follows from the kind and the two always change
    // together here.
    setup.changerPresent = kind != 0;
    setup.changerKind = kind;
    setup_ui::enable_control(this, kAtcX, kind == 1);
    setup_ui::enable_control(this, kAtcY, kind == 1);
    Rebuild(false, false, true);
}

// The result is not used here. accept() runs the same exchange again and stops if it fails.
void CDlgSetupMachine::TakeEdits() { UpdateData(true); }

// Each flag names a part to build again, so callers pass true only for what their change affects.
// Before the end of OnInitDialog(), or without a preview, the call does nothing and the change
// stays in `setup`.
void CDlgSetupMachine::Rebuild(bool fixture, bool stock, bool changer) {
    if (initialising_ || !preview_) return;
    preview_->Rebuild(model_, setup, fixture, stock, changer);
}

bool CDlgSetupMachine::OnControlCommand(int id, unsigned notification) {
    switch (id) {
    case kVerifier:
        // Read straight from the box rather than at the next exchange, because the threshold field
        // has to be enabled or disabled at once.
        if (auto* box = ui::find_control_as<QCheckBox>(this, kVerifier)) setup.verify3D = box->isChecked() ? 1 : 0;
        setup_ui::enable_control(this, kThreshold, setup.verify3D != 0);
        return true;
    case kEditColour:
        // The picker gets a copy, so a cancelled choice leaves the stock colour as it is.
        if (int colour = setup.stockColor; pickColour && pickColour(colour)) {
            // Kept as the own colour too, since the button is visible only for the own material.
            setup.stockColor = setup.ownColor = colour;
            ShowMaterial();
            Rebuild(false, true, false);
        }
        return true;
    case kInUse:
        if (ClampPlace* c = setup.SelectedClamp()) {
            auto* box = ui::find_control_as<QCheckBox>(this, kInUse);
            c->inUse = box && box->isChecked() ? 1 : 0;
            // The clamp's other controls depend on this flag and must be enabled or disabled
            // again.
            ShowClamp();
            Rebuild(true, false, false);
        }
        return true;
    case kRedirectCamera:
    case kDragImage:
        if (preview_) {
            preview_->ToggleClick(id == kRedirectCamera ? kClickRedirect : kClickDrag);
            // The mode is read back after the toggle and both buttons are set from it, so at most
            // one stays pressed: 4 presses Redirect Camera, 10 presses Drag Image, and other
            // values release both.
            const short mode = preview_->NextClick();
            for (auto [button, m] : {std::pair{kRedirectCamera, kClickRedirect}, std::pair{kDragImage, kClickDrag}})
                if (auto* b = ui::find_control_as<QPushButton>(this, button)) b->setChecked(mode == m);
        }
        return true;
    case kDefaultCamera:
        if (preview_) preview_->DefaultCamera(setup.modelIndex);
        return true;
    default: return CDlgBase::OnControlCommand(id, notification);
    }
}

void CDlgSetupMachine::keyPressEvent(QKeyEvent* event) {
    // Escape leaves the preview's pending click mode, not the dialog.
    if (event->key() == Qt::Key_Escape) {
        if (preview_) preview_->EscapeAll();
        // The key is consumed even without a preview; passed on, QDialog would close the dialog on
        // Escape.
        event->accept();
        return;
    }
    CDlgBase::keyPressEvent(event);
}

std::vector<int> CDlgSetupMachine::TranslatedControls() const {
    // Texts that BuildControls() passes through translated() are not listed. 1 and 2 are the usual
    // Windows ids of OK and Cancel.
    return {kVerifier, kInUse, kEditColour, kNO, kNC, 1, 2};
}

// Both checks come before ApplyTo(), so a failed one leaves the dialog open with nothing applied.
void CDlgSetupMachine::accept() {
    if (!UpdateData(true)) return;
    if (!setup.StockValid()) {
        shell::message_box_tr("Invalid stock dimension(s)!", shell::MB_OK | shell::MB_ICONWARNING);
        return;
    }
    // A list without a current entry reports -1, which is stored as 0, not connected.
    if (auto* output = Combo(kOutput)) setup.viseOutput = std::max(0, output->currentIndex());
    setup.ApplyTo(model_);
    // Called after ApplyTo(), so the receiver finds the model already updated; it may be left
    // unset.
    if (onAccepted) onAccepted(setup);
    QDialog::accept();
}

}  // namespace machine3d
