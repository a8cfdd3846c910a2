/*
 * Lets the operator look through a library's tools and change them in place. Choosing a row first
 * writes the fields into the tool shown so far, then reads the new tool into f_ and adjusts the
 * controls to its type; UpdateData moves values between f_ and the controls. current_ and
 * currentNumber_ tell which tool the fields belong to and have to change together. While the code
 * itself moves the list or the type box, selecting_ is set so that their handlers do not run. The
 * result is the number of the row selected when the dialog is accepted.
 */
#include "Turnkit/ui/dlg_turnkit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "Turnkit/ui/server_exports.h"
#include "Turnkit/ui/btn_tool_preview.h"
#include "Turnkit/ui/dlg_tmatl_type.h"
#include "Turnkit/ui/list_tools.h"
#include "Turnkit/ui/tool_field_rules.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/dialogs/dialog_core.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "control/services/common/message_box.h"
#include "platform/com/class_registry.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"
#include "ui/windows/window_registry.h"

namespace turnkit_ui {

namespace {

using platform::com::S_OK;

constexpr const char* kUndefinedMaterial = "(Undefined)";  // string 2134
constexpr const char* kAskReload = "Reload Last Saved Tool Library?";
constexpr const char* kReloadFailed = "Error Reloading Library.";
constexpr const char* kAskSave = "This will save changes made in this dialog.\n\nSave the Tool Library?";
constexpr const char* kSaveFailed = "Error Saving Library.";
constexpr int kMaxStationEntries = 16;

// Enabled together: the fields of a defined tool.
constexpr std::array<int, 11> kToolFields = {1142, 1138, 1141, 1136, 1135, 1135, 1213, 1215, 1214, 1212, 1107};
// What a foreign tool locks: the tool fields and the rest of what would change it.
constexpr std::array<int, 8> kForeignExtra = {1105, 1148, 1149, 1145, 1735, 1144, 1143, 1740};
constexpr std::array<int, 10> kTypeShownControls = {kFieldAngle,  kLabelAngle, kFieldRightAngle, kLabelRightAngle,
                                                    kFieldWidth,  kLabelWidth, kFieldRadius,     kLabelRadius,
                                                    kFieldHeight, kLabelHeight};

QComboBox* combo(QWidget* parent, int id, std::initializer_list<const char*> items) {
    auto* box = new QComboBox(parent);
    ui::set_control_id(box, id);
    for (const char* item : items) box->addItem(item);
    return box;
}

// An index beyond the list is shown as the last entry and stored as such at the next save: station
// 20, index 19, in a list of 16 becomes index 15, station 16. No selection is read as 0.
void exchange_combo(DataExchange& dx, QComboBox* box, int& index) {
    if (dx.saving) {
        index = std::max(box->currentIndex(), 0);
    } else {
        box->setCurrentIndex(std::clamp(index, 0, std::max(box->count() - 1, 0)));
    }
}

bool file_readable(const std::string& path) {
    std::error_code error;
    // The error_code form keeps a bad path from throwing, and a directory is turned down. Opening
    // the file then shows whether it can be read.
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return false;
    return std::ifstream(path).good();
}

void set_enabled(QWidget* dialog, const auto& ids, bool enabled) {
    for (int id : ids) setup_ui::enable_control(dialog, id, enabled);
}

}  // namespace

CDlgTurnkit::CDlgTurnkit(turnkit::SetupRequest& request, QWidget* parent)
    : TurnkitDialogBase(kTemplateId, request.parent_window, request.units_inch, parent), request_(request) {
    setWindowTitle("Setup Tool Library");
    SetAngleFields({kFieldAngle, kFieldRightAngle});
    // A tool of its own outside the library, for Copy and Paste; both do nothing if it could not
    // be created.
    platform::com::create_instance(platform::com::Guid::from(turnkit::kClsidTTool), &clipboard_);
    BuildControls();
}

CDlgTurnkit::~CDlgTurnkit() = default;

void CDlgTurnkit::BuildControls() {
    list_ = new CListTools(this);
    ui::set_control_id(list_, kToolList);
    list_->setFixedWidth(96);
    list_->setMinimumHeight(380);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(list_, &QListWidget::currentRowChanged, this, [this] {
        if (!selecting_) OnToolChosen();
    });
    preview_ = new CBtnToolPreview(this);
    ui::set_control_id(preview_, kPreview);
    preview_->setEnabled(false);
    preview_->setFixedSize(100, 82);

    // The order is fixed: the position in the list is the type number passed to DefineTool and
    // read back by LoadTool.
    type_ = combo(this, kToolType, {"Undefined", "Diamond", "Triangle", "Button", "Grooving", "Thread", "Trace"});
    connect(type_, &QComboBox::currentIndexChanged, this, [this] {
        if (!selecting_) OnToolTypeChanged();
    });
    station_ = combo(this, kStation, {});
    // At least one station is offered, so a request of 0 still gives entry 1, and more than 16 are
    // cut to 16.
    const int stations = std::clamp(request_.max_stations, 1, kMaxStationEntries);
    for (int s = 1; s <= stations; ++s) station_->addItem(QString::number(s));
    material_ = combo(this, kMaterial, {});
    // Qt sends activated only for the operator's own choice, not for setCurrentIndex, so filling
    // the list needs no selecting_ guard here.
    connect(material_, &QComboBox::activated, this, [this] { OnMaterialChosen(); });
    orientation_ = combo(this, kOrientation, {"Outside", "Inside", "Facing"});
    reference_ = combo(this, kReference, {"Theo. Sharp Corner", "Tool Radius Center"});
    // Index 0 means cutting from right to left; ApplyFieldsTo and LoadTool turn the index into
    // that flag and back.
    cutDirection_ = combo(this, kCutDirection, {"Left / Down", "Right / Up"});

    auto* grid = new QGridLayout;
    int row = 0;
    auto add = [&](QWidget* label, QWidget* field) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    };
    add(setup_ui::label(this, "&Description:", 1680), setup_ui::edit(this, kDescription));
    add(setup_ui::label(this, "Tool &Type:", 1681), type_);
    add(setup_ui::label(this, "&Station:", 1322), station_);
    add(setup_ui::label(this, "Material Typ&e:", 1683), material_);
    grid->addWidget(setup_ui::button(this, "Edit Tool &Materials...", kEditMaterials), row++, 1);
    add(setup_ui::label(this, "&Angle:", kLabelAngle), setup_ui::edit(this, kFieldAngle));
    add(setup_ui::label(this, "Rig&ht Angle:", kLabelRightAngle), setup_ui::edit(this, kFieldRightAngle));
    add(setup_ui::label(this, "&Width:", kLabelWidth), setup_ui::edit(this, kFieldWidth));
    add(setup_ui::label(this, "&Radius:", kLabelRadius), setup_ui::edit(this, kFieldRadius));
    add(setup_ui::label(this, "Height:", kLabelHeight), setup_ui::edit(this, kFieldHeight));
    add(setup_ui::label(this, "Offset &Z:", 1734), setup_ui::edit(this, kFieldOffsetZ));
    add(setup_ui::label(this, "&X:", 1733), setup_ui::edit(this, kFieldOffsetX));
    grid->addWidget(setup_ui::button(this, "&Use Current Position", kUsePosition), row++, 1);
    add(setup_ui::label(this, "&Orientation:", 1737), orientation_);
    add(setup_ui::label(this, "Re&ference:", 1738), reference_);
    add(setup_ui::label(this, "Cut Directio&n:", 1739), cutDirection_);
    grid->addWidget(setup_ui::check(this, "Mounted on &Backside", kBackside), row++, 1);

    auto* side = new QVBoxLayout;
    side->addWidget(preview_);
    for (auto [text, id] : {std::pair{"&Copy Tool", +kCopyTool},
                            {"&Paste Tool", +kPasteTool},
                            {"Appl&y", +kApply},
                            {"Reload Library", +kReload},
                            {"Save Library", +kSave}})
        side->addWidget(setup_ui::button(this, text, id));
    side->addStretch(1);
    auto* closing = new QHBoxLayout;
    setup_ui::ok_cancel(this, closing, false);
    side->addLayout(closing);

    auto* left = new QVBoxLayout;
    QLabel* libraryLabel = setup_ui::label(this, "Tool &Library:", 1679);
    libraryLabel->hide();
    left->addWidget(libraryLabel);
    left->addWidget(list_);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(grid, 1);
    layout->addLayout(side);
}

void CDlgTurnkit::OnInitDialog() {
    AddField(kFieldRadius, 9, f_.radius);
    AddField(kFieldAngle, 1, f_.angle);
    AddField(kFieldWidth, 9, f_.width);
    AddField(kFieldRightAngle, 1, f_.rightAngle);
    AddField(kFieldHeight, 9, f_.height);
    AddField(kFieldOffsetZ, 9, f_.offsetZ);
    AddField(kFieldOffsetX, 9, f_.offsetX);
    CDlgBase::OnInitDialog();
    preview_->ShowType(0);
    // Both lists have to be filled before SelectInitialTool: it picks a row, and LoadTool then
    // looks up the tool's material by its text.
    FillToolList();
    FillMaterials();
    currentNumber_ = request_.initial_tool;
    if (request_.foreign_tool) {
        std::int32_t number = 0;
        request_.foreign_tool->get_ToolNumber(&number);
        // A foreign tool is kept under its negated number, as in FillToolList: tool 5 is listed as
        // -5 and is not mistaken for the library's own tool 5.
        currentNumber_ = -number;
    }
    SelectInitialTool();
    setup_ui::show_control(this, kUsePosition, request_.use_position);
    RequestTranslation(kTranslateSetupDialog);
}

void CDlgTurnkit::FillToolList() {
    selecting_ = true;
    list_->Clear();
    // Lets go of the shown tool, so that the next ChooseEntry has nothing to apply; after a reload
    // the old field values would otherwise be written into that tool.
    current_.reset();
    if (request_.foreign_tool) {
        std::int32_t number = 0;
        request_.foreign_tool->get_ToolNumber(&number);
        list_->AddTool(-number, request_.foreign_tool);
    }
    std::int16_t size = 0;
    if (request_.working) request_.working->get_LibrarySize(&size);
    // A library tool is listed under its index. With a foreign tool in row 0, number n sits in row
    // n + 1, so rows and numbers have to be converted through the list.
    for (int n = 0; n < size; ++n) {
        std::shared_ptr<platform::com::IDispatch> object;
        request_.working->GetTool(static_cast<std::int16_t>(n), &object);
        list_->AddTool(n, platform::com::query<turnkit::ITTool>(object));
    }
    selecting_ = false;
    list_->ComputeScale();
}

void CDlgTurnkit::FillMaterials() {
    material_->clear();
    // Entry 0 means no material, so an index above 0 is a real one. Refilling loses the choice,
    // and the callers set it again.
    material_->addItem(kUndefinedMaterial);
    std::vector<turnkit::MaterialEntry> materials;
    library_materials(request_.working.get(), &materials);
    for (const auto& m : materials) material_->addItem(ui::qt_text(m.name));
}

std::string CDlgTurnkit::FirstMaterialName() const {
    std::vector<turnkit::MaterialEntry> materials;
    library_materials(request_.working.get(), &materials);
    return materials.empty() ? std::string() : materials.front().name;
}

void CDlgTurnkit::SelectInitialTool() {
    const int index = std::max(list_->IndexOfNumber(currentNumber_), 0);
    if (list_->EntryCount() == 0) return;
    SelectRow(index);
    // Called directly because SelectRow suppresses the handler, and no signal would come anyway if
    // the row was already current.
    ChooseEntry(index);
}

void CDlgTurnkit::SelectRow(int row) {
    selecting_ = true;
    list_->setCurrentRow(row);
    selecting_ = false;
}

bool CDlgTurnkit::CurrentIsForeign() const { return current_ && current_ == request_.foreign_tool; }

void CDlgTurnkit::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, kDescription, f_.description);
    exchange_combo(dx, station_, f_.station);
    // The width before the radius: a groove's radius is bounded by the width
    // entered with it.
    ExchangeField(dx, kFieldWidth, f_.width);
    ExchangeField(dx, kFieldRadius, f_.radius);
    ExchangeField(dx, kFieldAngle, f_.angle);
    ExchangeField(dx, kFieldRightAngle, f_.rightAngle);
    exchange_combo(dx, reference_, f_.reference);
    exchange_combo(dx, orientation_, f_.orientation);
    exchange_combo(dx, cutDirection_, f_.cutDirection);
    ExchangeField(dx, kFieldOffsetX, f_.offsetX);
    ExchangeField(dx, kFieldOffsetZ, f_.offsetZ);
    DDX_Check(dx, kBackside, f_.backside);
    ExchangeField(dx, kFieldHeight, f_.height);
}

// The limits follow the type in the box, not typeIndex_: in OnToolTypeChanged the box already has
// the new type while typeIndex_ still has the old one. A dimension whose field is not found counts
// as 0.
double CDlgTurnkit::GetMaxValue(int id) {
    const SmartField* radius = FindField(kFieldRadius);
    const SmartField* width = FindField(kFieldWidth);
    return tool_field_range(id, type_->currentIndex(), server_tolerance(), radius ? radius->value : 0,
                            width ? width->value : 0)
        .high;
}

double CDlgTurnkit::GetMinValue(int id) {
    const SmartField* radius = FindField(kFieldRadius);
    const SmartField* width = FindField(kFieldWidth);
    return tool_field_range(id, type_->currentIndex(), server_tolerance(), radius ? radius->value : 0,
                            width ? width->value : 0)
        .low;
}

// Writes f_ as it is, so the callers run UpdateData(true) first. Number, offsets, mounting side
// and height are written for an undefined tool as well.
void CDlgTurnkit::ApplyFieldsTo(turnkit::ITTool& tool, int number) {
    const int type = type_->currentIndex();
    if (type <= kTypeUndefined) {
        tool.UndefineTool();
    } else {
        std::string material;
        // Index 0 also stands for a material missing from the list, as LoadTool shows it that way.
        // The tool's own name is therefore kept, and only a tool without one gets the library's
        // first material.
        if (material_->currentIndex() > 0) {
            material = ui::std_text(material_->currentText());
        } else {
            tool.get_MaterialType(&material);
            if (material.empty()) material = FirstMaterialName();  // stays empty without materials
        }
        // The station box counts from 0 while stations count from 1: index 3 is station 4. Cut
        // direction index 0 becomes the flag 1.
        tool.DefineTool(static_cast<std::int16_t>(type), material, f_.description,
                        static_cast<std::int16_t>(f_.station + 1), static_cast<std::int16_t>(f_.reference),
                        static_cast<std::int16_t>(f_.orientation), f_.cutDirection == 0 ? 1 : 0);
        switch (type) {
        case kTypeDiamond: tool.DefineDiamond(f_.radius, f_.angle); break;
        case kTypeTriangle: tool.DefineTriangle(f_.radius, f_.angle, f_.rightAngle); break;
        case kTypeButton: tool.DefineButton(f_.radius); break;
        case kTypeGrooving: tool.DefineGroove(f_.radius, f_.width); break;
        case kTypeThread: tool.DefineThread(f_.width); break;
        default: tool.DefineTrace(); break;
        }
    }
    tool.put_ToolNumber(number);
    tool.put_OffsetZ(f_.offsetZ);
    tool.put_OffsetX(f_.offsetX);
    set_tool_backside(&tool, f_.backside != 0);
    set_tool_size(&tool, f_.height);
}

// True means that the caller may go on. That includes having no current tool and having a foreign
// one, which is left unwritten.
bool CDlgTurnkit::ApplyCurrent() {
    if (!current_ || CurrentIsForeign()) return true;
    if (!UpdateData(true)) {
        // By now the list may have moved to a clicked row. The highlight goes back to the tool
        // whose refused values are still in the fields.
        SelectRow(list_->IndexOfNumber(currentNumber_));
        list_->viewport()->update();
        return false;
    }
    ApplyFieldsTo(*current_, currentNumber_);
    list_->viewport()->update();
    list_->ComputeScale();
    return true;
}

// The order matters: the old tool is written while current_ still points to it, and currentNumber_
// is set before LoadTool because UpdateControls locks controls by that number. Choosing the same
// row again writes the tool and reads it back, which is how Apply works.
void CDlgTurnkit::ChooseEntry(int index) {
    if (!ApplyCurrent()) return;
    current_ = list_->ToolAt(index);
    if (!current_) return;
    currentNumber_ = list_->NumberAt(index);
    LoadTool(*current_);
}

// Also serves Paste with the clipboard tool, so it must not touch current_ or currentNumber_.
void CDlgTurnkit::LoadTool(turnkit::ITTool& tool) {
    std::int16_t type = 0;
    tool.get_ToolType(&type);
    typeIndex_ = std::clamp<int>(type, 0, 6);
    // Keeps setCurrentIndex from starting OnToolTypeChanged, which would take the controls still
    // showing the previous tool as input for the new type.
    selecting_ = true;
    type_->setCurrentIndex(typeIndex_);
    if (typeIndex_ != kTypeUndefined) {
        std::string material;
        tool.get_MaterialType(&material);
        // Only an exact match counts. An empty or unknown name gives -1 and is shown as entry 0.
        const int at = material.empty() ? -1 : material_->findText(ui::qt_text(material), Qt::MatchExactly);
        material_->setCurrentIndex(std::max(at, 0));
        tool.get_Name(&f_.description);
        tool.get_Radius(&f_.radius);
        tool.get_Angle1(&f_.angle);
        tool.get_Angle2(&f_.rightAngle);
        tool.get_Width(&f_.width);
        tool_size(&tool, &f_.height);
        std::int16_t station = 1, orientation = 0;
        std::int32_t reference = 0, rightToLeft = 0, backside = 0;
        tool.get_Station(&station);
        tool.get_Orientation(&orientation);
        tool.get_ToolReference(&reference);
        tool.get_CutRightToLeft(&rightToLeft);
        tool.get_MountedBackside(&backside);
        f_.station = station - 1;
        f_.orientation = orientation;
        f_.reference = reference;
        f_.cutDirection = 1 - (rightToLeft != 0 ? 1 : 0);
        tool.get_OffsetZ(&f_.offsetZ);
        tool.get_OffsetX(&f_.offsetX);
        f_.backside = backside != 0 ? 1 : 0;
    } else {
        f_.description.clear();
    }
    selecting_ = false;
    UpdateControls(typeIndex_);
}

// Works in layers, where later steps override earlier ones: whole groups first, then exceptions
// for the type, then those for tool 0 and the clipboard. Moving a group call further down could
// enable controls again that another rule has locked. f_ has to be filled before the call, as the
// last step copies it into the controls.
void CDlgTurnkit::UpdateControls(int type) {
    typeIndex_ = type;
    preview_->ShowType(type);
    for (int id : kTypeShownControls) setup_ui::show_control(this, id, tool_field_shown(id, type));
    const bool foreign = CurrentIsForeign();
    if (foreign) {
        set_enabled(this, kToolFields, false);
        set_enabled(this, kForeignExtra, false);
    } else {
        set_enabled(this, kForeignExtra, true);
        set_enabled(this, kToolFields, type != kTypeUndefined);
        if (type != kTypeUndefined) {
            setup_ui::enable_control(this, kCutDirection, type != kTypeThread);
            setup_ui::enable_control(this, kReference, type != kTypeThread && type != kTypeTrace);
        }
    }
    if (currentNumber_ == 0) {
        setup_ui::enable_control(this, kDescription, false);
        setup_ui::enable_control(this, kStation, false);
    }
    setup_ui::enable_control(this, kPasteTool, clipboardFilled_ && currentNumber_ != 0 && !foreign);
    setup_ui::enable_control(this, kCopyTool, type != kTypeUndefined && currentNumber_ != 0);
    UpdateData(false);
}

void CDlgTurnkit::OnToolChosen() {
    const int row = list_->currentRow();
    if (row < 0) return;
    ChooseEntry(row);
}

void CDlgTurnkit::OnToolTypeChanged() {
    int type = type_->currentIndex();
    if (currentNumber_ == 0 && type == kTypeUndefined && current_) {
        // Tool 0 is always a tool: its type cannot be taken away.
        std::int16_t own = 0;
        // The type stored in the tool is restored, not the last one tried in the box; Diamond
        // steps in if the tool itself is undefined.
        current_->get_ToolType(&own);
        type = own != kTypeUndefined ? static_cast<int>(own) : static_cast<int>(kTypeDiamond);
        selecting_ = true;
        type_->setCurrentIndex(type);
        selecting_ = false;
    }
    // What was typed so far stays in the fields across the change of type,
    // as far as the new type's limits allow.
    if (!CurrentIsForeign()) {
        // The change of type goes ahead whatever this returns; KeepFieldsWithinType then adjusts
        // the dimensions, and UpdateControls puts them back into the controls.
        UpdateData(true);
        KeepFieldsWithinType(type);
    }
    UpdateControls(type);
}

void CDlgTurnkit::KeepFieldsWithinType(int type) {
    const ToolDimensions kept =
        within_type_limits({f_.radius, f_.angle, f_.rightAngle, f_.width}, type, server_tolerance());
    f_.radius = kept.radius;
    f_.angle = kept.angle;
    f_.rightAngle = kept.rightAngle;
    f_.width = kept.width;
}

// Copies what the fields show, including changes not yet applied, and leaves the current tool as
// it is. The number that goes along has no effect on a paste, since LoadTool does not read it.
void CDlgTurnkit::OnCopyTool() {
    if (!clipboard_ || !UpdateData(true)) return;
    ApplyFieldsTo(*clipboard_, currentNumber_);
    clipboardFilled_ = true;
    setup_ui::enable_control(this, kPasteTool, currentNumber_ != 0 && !CurrentIsForeign());
}

void CDlgTurnkit::OnPasteTool() {
    if (!clipboard_ || !clipboardFilled_) return;
    // Fills only the fields. The shown tool takes the values over when it is next applied or the
    // dialog is accepted, and it keeps its own number.
    LoadTool(*clipboard_);
}

void CDlgTurnkit::OnEditMaterials() {
    const int row = list_->currentRow();
    // The tool must hold its chosen material before the materials dialog opens, since that dialog
    // carries a rename over to the tools of the library and not to these fields.
    if (!ApplyCurrent()) return;
    SelectRow(row);
    CDlgTMatlType materials(request_.working, ClientWindow(), UnitsInch(), this);
    if (materials.exec() != QDialog::Accepted) return;
    // The shown material under the name it has now: a rename keeps the choice.
    const std::string shown =
        material_->currentIndex() > 0 ? materials.RenamedReference(ui::std_text(material_->currentText())) : "";
    // This empties the box, so the shown name had to be read before. For a deleted material
    // RenamedReference gives back the old name, which is not in the new list, so the box falls
    // back to entry 0.
    FillMaterials();
    const int at = shown.empty() ? 0 : material_->findText(ui::qt_text(shown), Qt::MatchExactly);
    if (current_) material_->setCurrentIndex(std::max(at, 0));
    // The copied tool is pasted with its material as the library now names it.
    if (clipboardFilled_) {
        std::string copied;
        clipboard_->get_MaterialType(&copied);
        // The clipboard tool is not part of the library, so the walk through the tools in the
        // materials dialog does not reach it.
        set_tool_material(clipboard_.get(), materials.RenamedReference(copied));
    }
}

void CDlgTurnkit::OnUsePosition() {
    // Reads the other fields first, as the UpdateData(false) below would otherwise replace typed
    // text with older values.
    if (!UpdateData(true)) return;
    f_.offsetZ = request_.pos_z;
    f_.offsetX = request_.pos_x;
    UpdateData(false);
    if (auto* edit = ui::find_control_as<QLineEdit>(this, kFieldOffsetZ)) {
        edit->setFocus();
        edit->selectAll();
    }
}

void CDlgTurnkit::OnReload() {
    if (shell::show_message(kAskReload, shell::MB_YESNO | shell::MB_ICONQUESTION) != shell::IDYES) return;
    std::string file;
    std::int32_t inch = 1;
    request_.working->get_LibraryFileName(&file);
    request_.working->get_UnitsInch(&inch);
    // Reading into a separate library leaves the working one untouched if the file cannot be read.
    std::shared_ptr<turnkit::ITToolLibrary> fresh;
    platform::com::create_instance(platform::com::Guid::from(turnkit::kClsidTToolLibrary), &fresh);
    // The server reads a missing file as a library of undefined tools; that
    // would wipe the operator's library, so only a file that is there counts.
    if (!fresh || !file_readable(file) || fresh->ReadLibrary(file) != S_OK) {
        shell::show_message(kReloadFailed, shell::MB_OK | shell::MB_ICONERROR);
        return;
    }
    fresh->put_UnitsInch(inch);
    // The contents go into the existing object, so whoever shares the working library sees the
    // reloaded tools.
    request_.working->CopyLibrary(fresh);
    FillToolList();
    FillMaterials();
    // currentNumber_ still has the tool shown before, so a reload returns to it if it is listed.
    SelectInitialTool();
}

void CDlgTurnkit::OnSave() {
    if (!UpdateData(true)) return;
    if (shell::show_message(kAskSave, shell::MB_YESNO | shell::MB_ICONQUESTION) != shell::IDYES) return;
    std::string file;
    request_.working->get_LibraryFileName(&file);
    if (file.empty() || request_.working->WriteLibrary(file) != S_OK)
        shell::show_message(kSaveFailed, shell::MB_OK | shell::MB_ICONERROR);
}

bool CDlgTurnkit::OnControlCommand(int id, unsigned notification) {
    if (notification != ui::BN_CLICKED) return CDlgBase::OnControlCommand(id, notification);
    switch (id) {
    case kCopyTool: OnCopyTool(); return true;
    case kPasteTool: OnPasteTool(); return true;
    case kApply: OnToolChosen(); return true;
    case kEditMaterials: OnEditMaterials(); return true;
    case kUsePosition: OnUsePosition(); return true;
    case kReload: OnReload(); return true;
    case kSave: OnSave(); return true;
    default: return CDlgBase::OnControlCommand(id, notification);
    }
}

void CDlgTurnkit::accept() {
    if (!UpdateData(true)) return;
    if (current_ && !CurrentIsForeign()) ApplyFieldsTo(*current_, currentNumber_);
    // For a foreign tool this is the negated number it is listed under.
    chosen_ = list_->NumberAt(list_->currentRow());
    QDialog::accept();
}

// On Cancel the caller's number is left alone; a null pointer is accepted if the number is not
// wanted.
bool CDlgTurnkit::Run(std::int16_t* selected) {
    if (exec() != QDialog::Accepted) return false;
    if (selected) *selected = static_cast<std::int16_t>(chosen_);
    return true;
}

namespace {

class TurnkitSetupDialog : public turnkit::SetupDialog {
public:
    // Each run builds a new dialog, so the copied tool is not carried over to the next run.
    bool run(turnkit::SetupRequest& request, std::int16_t* selected) override {
        QWidget* parent = ui::window_of(static_cast<ui::WindowHandle>(request.parent_window));
        CDlgTurnkit dialog(request, parent);
        return dialog.Run(selected);
    }
};

}  // namespace

std::unique_ptr<turnkit::SetupDialog> make_turnkit_setup_dialog() { return std::make_unique<TurnkitSetupDialog>(); }

void install_turnkit_setup_dialogs() { install_setup_factory(&make_turnkit_setup_dialog); }

}  // namespace turnkit_ui
