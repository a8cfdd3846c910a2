/*
 * Lets the user edit tools one at a time in a private copy of the library. Showing a tool copies
 * it into member variables and from there into the fields; leaving it runs the reverse path, where
 * the exchange checks the values and may refuse them, so that the selection stays put. SelectTool
 * joins the two halves: it stores the old tool before it loads the next one. The selecting_ flag,
 * set while the code itself moves the list or the type box, keeps their change signals from
 * starting a second store or refresh. Tool 0 is the reference tool and has rules of its own
 * throughout.
 */
#include "control/tooling/ui/dlg_tools.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/panels/dialogs/atc_confirm.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "control/services/common/message_box.h"
#include "control/services/language/ini_file.h"
#include "control/tooling/tool_texts.h"
#include "control/tooling/ui/btn_tool_preview.h"
#include "control/tooling/ui/dlg_matl_type.h"
#include "control/tooling/ui/list_tools.h"
#include "control/tooling/ui/tool_dialog_texts.h"
#include "control/tooling/ui/tool_outline.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"

namespace {

constexpr unsigned kLengthField = SF_EXPRESSION | SF_LENGTH;
constexpr int kFieldWidth = 170;

// One row per field with its own range; GetMinValue and GetMaxValue look an id up here and fall
// back to the base class for an id that has no row.
struct Limits {
    int id;
    double minimum, maximum;
};
// Lengths in inches, the taper angle in degrees.
constexpr Limits kLimits[] = {
    {CDlgTools::kHeight, -8, 8}, {CDlgTools::kDiameter, kMinToolDiameter, 2.5},
    {CDlgTools::kOuter, 0, 2.5}, {CDlgTools::kCorner, 0, 5},
    {CDlgTools::kTaper, 0, 75},  {CDlgTools::kDiamOffset, -2, 2},
};

const Limits* limits_of(int id) {
    for (const Limits& l : kLimits)
        if (l.id == id) return &l;
    return nullptr;
}

// Compares only as many characters as the prefix has, so "alu" matches "Aluminum 6061". An empty
// prefix would match any text, which is why SelectMaterial tests for an empty name first.
bool starts_with_no_case(const QString& text, const std::string& prefix) {
    return text.startsWith(QString::fromStdString(prefix), Qt::CaseInsensitive);
}

}  // namespace

CDlgTools::CDlgTools(const CToolLibrary& library, QWidget* parent, ControlContext* context)
    : CDlgBase(kTemplateId, parent, context), library_(library) {
    setWindowTitle("Setup Tool Library");
    SetHelpTopic(kHelpTopic);
    BuildControls();
}

void CDlgTools::BuildControls() {
    list_ = new CListTools(this);
    ui::set_control_id(list_, kList);
    list_->SetEntryHeight(kEntryHeight);
    list_->setFixedWidth(150);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Moves made by the code run with selecting_ set and are ignored here. A click on another row
    // goes through SelectTool, which may put the list back on the old row if the shown values are
    // refused.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!selecting_ && row != selected_) SelectTool(row);
    });

    type_ = new QComboBox(this);
    ui::set_control_id(type_, kType);
    connect(type_, &QComboBox::currentIndexChanged, this, [this] { OnTypeChanged(); });
    material_ = new QComboBox(this);
    ui::set_control_id(material_, kMaterial);
    station_spin_ = new QSpinBox(this);
    ui::set_control_id(station_spin_, kStation);

    grid_ = new QGridLayout;
    int row = 0;
    // Puts a label and its field on the next grid row and returns that row's number. The rows of
    // the two diameter edits are kept so that PlaceDiameterEdits can exchange them later.
    auto add = [this, &row](QLabel* label, QWidget* field, QWidget* extra = nullptr) {
        grid_->addWidget(label, row, 0);
        label->setBuddy(field);  // the label's mnemonic reaches its field
        field->setMinimumWidth(kFieldWidth);
        grid_->addWidget(field, row, 1);
        if (extra) grid_->addWidget(extra, row, 2);
        return row++;
    };
    add(setup_ui::label(this, "D&escription:", 1679), setup_ui::edit(this, kDescription));
    add(setup_ui::label(this, "Tool &Type:", 1680), type_);
    add(setup_ui::label(this, "&Station:", 1681), station_spin_);
    add(setup_ui::label(this, "N&um Teeth:", 1322), setup_ui::edit(this, kTeeth));
    add(setup_ui::label(this, "Material T&ype:", 1682), material_,
        setup_ui::button(this, "Edit Tool &Materials...", kEditMaterials));
    upperRow_ = add(setup_ui::label(this, "&Diameter:", kDiameterLabel), setup_ui::edit(this, kDiameter));
    // Shares its grid cell with the "Diameter" label just added. UpdateToolControls shows one of
    // the two, depending on whether the type is a tapered end mill.
    grid_->addWidget(setup_ui::label(this, "O&uter Diameter:", kOuterLabel), upperRow_, 0);

    add(setup_ui::label(this, "&Height/Offset:", 1683), setup_ui::edit(this, kHeight),
        setup_ui::button(this, "Current &Z", kCurrentZ));
    add(setup_ui::label(this, "Taper &Angle:", kTaperLabel), setup_ui::edit(this, kTaper));
    add(setup_ui::label(this, "Diameter &Offset:", 1684), setup_ui::edit(this, kDiamOffset));
    add(setup_ui::label(this, "Corner &Radius:", kCornerLabel), setup_ui::edit(this, kCorner));
    lowerRow_ = add(setup_ui::label(this, "D&iameter:", kLowerLabel), setup_ui::edit(this, kOuter));
    // The tapered layout swaps the two edits under these labels.
    ui::find_control_as<QLabel>(this, kOuterLabel)->setBuddy(ui::find_control(this, kOuter));
    ui::find_control_as<QLabel>(this, kLowerLabel)->setBuddy(ui::find_control(this, kDiameter));

    preview_ = new CBtnToolPreview(this);
    ui::set_control_id(preview_, kPreview);
    auto* tools = new QHBoxLayout;
    tools->addWidget(setup_ui::button(this, "&Copy Tool", kCopy));
    tools->addWidget(setup_ui::button(this, "&Paste Tool", kPaste));
    tools->addWidget(setup_ui::button(this, "Appl&y", kApply));

    auto* fields = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addLayout(grid_, 1);
    top->addWidget(preview_, 0, Qt::AlignTop);
    fields->addLayout(top);
    fields->addLayout(tools);
    fields->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    setup_ui::ok_cancel(this, buttons, true);
    fields->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(fields, 1);
    resize(680, 600);
}

std::vector<int> CDlgTools::TranslatedControls() const {
    return {1679,  1680,      1681,        1322,           1682,        1683, kEditMaterials,
            kCopy, kPaste,    kApply,      kDiameterLabel, kOuterLabel, 1684, kTaperLabel,
            1685,  kCurrentZ, kLowerLabel, kCornerLabel,   1,           2};
}

double CDlgTools::GetMaxValue(int id) {
    const Limits* l = limits_of(id);
    return l ? l->maximum : CDlgBase::GetMaxValue(id);
}

double CDlgTools::GetMinValue(int id) {
    const Limits* l = limits_of(id);
    return l ? l->minimum : CDlgBase::GetMinValue(id);
}

// Gives at least 1, even without a changer or with one that reports no stations, so the station
// field's range of 1 to this count is never empty.
int CDlgTools::StationCount() const {
    const CATC* atc = ctl_tool_changer(const_cast<CDlgTools*>(this)->Context());
    return atc && atc->stationCount > 0 ? atc->stationCount : 1;
}

int CDlgTools::ShownType() const { return type_->currentIndex(); }

void CDlgTools::OnInitDialog() {
    AddField(kHeight, kLengthField, height_);
    AddField(kDiameter, kLengthField, diam_);
    AddField(kOuter, kLengthField, outer_);
    AddField(kCorner, kLengthField, corner_);
    AddField(kTaper, SF_EXPRESSION, taper_);
    AddField(kDiamOffset, kLengthField, diamOffset_);
    // Adding the first item to an empty combo box makes it current and fires its change signal,
    // and filling the list can move its row. The flag holds both handlers off until the controls
    // are filled.
    selecting_ = true;
    shell::INIFile language;
    const bool translated = language.SetSection(DialogSection());
    for (int type = 0; type < TOOL_TYPE_COUNT; ++type) {
        std::string name = tool_type_name(type);
        if (translated) language.Translate(name);
        type_->addItem(QString::fromStdString(name));
    }
    list_->SetReferenceHeight(library_.GetDrawingHeight());
    list_->FillTools(&library_, 0);
    selecting_ = false;
    preview_->SetBitmap(IDB_TOOL_END);
    FillMaterialCombo();
    AddMissingMaterials();
    station_spin_->setRange(1, StationCount());
    CDlgBase::OnInitDialog();
    const int current = ctl_live_status(Context()).currentTool;
    // A current tool that has no row in the list gives a negative row, which falls back to the
    // first entry.
    const int row = std::max(0, list_->RowOfTool(current));
    selecting_ = true;
    list_->setCurrentRow(row);
    selecting_ = false;
    // Called directly because the row was set with the handler held off. selected_ is still -1
    // here, so nothing is stored and the tool is only loaded.
    SelectTool(row);
}

// Entry 0 stands for no material and the rest are sorted by name, so a combo index is not a
// library index and materials are found by text. Refilling loses the selection; callers that want
// it back read ShownMaterial first and select it again afterwards.
void CDlgTools::FillMaterialCombo() {
    material_->clear();
    material_->addItem(QString::fromStdString(tool_dialog_text(IDS_MATERIAL_UNDEFINED)));
    QStringList names;
    for (int i = 0; i < library_.MaterialCount(); ++i)
        if (auto m = library_.GetMaterial(i)) names << QString::fromStdString(m->Name);
    names.sort(Qt::CaseInsensitive);
    material_->addItems(names);
}

// The first entry that begins with the name wins, without regard to case. An empty or unknown name
// selects entry 0.
void CDlgTools::SelectMaterial(const std::string& name) {
    int found = 0;
    for (int i = 1; i < material_->count() && found == 0; ++i)
        if (!name.empty() && starts_with_no_case(material_->itemText(i), name)) found = i;
    material_->setCurrentIndex(found);
}

std::string CDlgTools::ShownMaterial() const {
    return material_->currentIndex() > 0 ? material_->currentText().toStdString() : std::string();
}

// Does nothing unless the library reports a tool with an unknown material and the user agrees to
// add it. The lookup is repeated for each tool, so a name added for one tool is not added again
// for the next tool that uses it.
void CDlgTools::AddMissingMaterials() {
    if (!(library_.ValidateMaterials() & CToolLibrary::kUndefinedMaterial)) return;
    if (tool_message(IDS_ADD_MISSING_MATERIALS, shell::MB_YESNO | shell::MB_ICONWARNING) != shell::IDYES) return;
    for (int i = 0; i < library_.ToolCount(); ++i) {
        const CTool tool = library_.GetTool(i);
        if (tool.IsDefined() && !library_.FindMaterial(tool.Matl)) library_.AddMaterial({tool.Matl, 0, 1.0});
    }
    const std::string shown = ShownMaterial();
    FillMaterialCombo();
    SelectMaterial(shown);
}

void CDlgTools::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, kDescription, desc_);
    DDX_Field(dx, kDiameter, diam_);
    DDX_Field(dx, kOuter, outer_);
    DDX_Field(dx, kCorner, corner_);
    DDX_Field(dx, kTaper, taper_);
    DDX_Field(dx, kDiamOffset, diamOffset_);
    DDX_Field(dx, kHeight, height_);
    DDX_Text(dx, kTeeth, teeth_);
    // The reference tool sits in no station: its field shows 0 and stays 0.
    const bool reference = selected_ == 0;
    if (!dx.saving) {
        station_spin_->setMinimum(reference ? 0 : 1);
        station_spin_->setValue(station_);
        // Remembers the value after the spin box has clamped it. With 8 stations, a tool stored in
        // station 12 shows 8; on saving, 8 still equals the remembered 8 and station_ stays 12.
        // Only a changed field value replaces it.
        shownStation_ = station_spin_->value();
        return;
    }
    if (reference)
        station_ = 0;
    else if (station_spin_->value() != shownStation_)
        station_ = station_spin_->value();
    // The checks below compare several fields with each other, so they run only when the single
    // fields were read without a failure.
    if (dx.failed) return;
    const int type = ShownType();
    // The corner radius must be smaller than half the diameter: a 0.5 diameter with a 0.25 corner
    // is refused, since 0.25 <= 0.25.
    if (type == TOOL_BULL_MILL && diam_ * 0.5 <= corner_) {
        tool_message(IDS_CORNER_RADIUS_ERROR, shell::MB_OK | shell::MB_ICONERROR);
        return dx.Fail(ui::find_control(this, kCorner));
    }
    if (type == TOOL_TAPERED_END_MILL) {
        // For a tapered mill diam_ is the small end and outer_ the large one. Equal values pass,
        // and the taper angle is then set to zero below.
        if (diam_ > outer_) {
            tool_message(IDS_TAPER_DIAMETER_ERROR, shell::MB_OK | shell::MB_ICONERROR);
            return dx.Fail(ui::find_control(this, kOuter));
        }
        if (std::fabs(outer_ - diam_) <= 1e-6) taper_ = 0;  // no taper without a difference
    }
}

// UpdateData(true) runs DoDataExchange, and a refusal there leaves the tool untouched. An
// undefined type clears the tool whatever the other fields hold.
bool CDlgTools::ReadInto(CTool& tool) {
    if (!UpdateData(true)) return false;
    const int type = ShownType();
    if (type == TOOL_UNDEFINED) {
        tool.Clear();
        return true;
    }
    std::string material = ShownMaterial();
    // With no material selected, the tool keeps the name it already had; a tool without one gets
    // the first real entry of the list, or an empty name if there is none.
    if (material.empty())
        material =
            !tool.Matl.empty() ? tool.Matl : (material_->count() > 1 ? material_->itemText(1).toStdString() : "");
    // The meaning of the two extra values depends on the type: a bull mill keeps its corner radius
    // in the first, a tapered mill its angle in the first and its outer diameter in the second.
    // ShowTool unpacks them by the same rule, so change both together.
    const double extra1 = type == TOOL_BULL_MILL ? corner_ : (type == TOOL_TAPERED_END_MILL ? taper_ : 0.0);
    const double extra2 = type == TOOL_TAPERED_END_MILL ? outer_ : 0.0;
    tool.Set(type, material, desc_, diam_, diamOffset_, height_, station_, teeth_, extra1, extra2);
    return true;
}

int CDlgTools::SelectTool(int index) {
    if (selected_ >= 0) {
        CTool tool = library_.GetTool(selected_);
        if (!ReadInto(tool)) {
            // Refused values: the list has already moved to the new row, so it is set back to the
            // tool still being edited. Without the flag this move would call SelectTool again.
            selecting_ = true;
            list_->setCurrentRow(list_->RowOfTool(selected_));
            selecting_ = false;
            list_->viewport()->update();
            return 0;
        }
        library_.SetTool(selected_, tool);
        list_->viewport()->update();
    }
    if (index < 0) {
        selected_ = -1;
        return 1;
    }
    // The store above may have changed the tallest tool, so the drawing scale is worked out again
    // before the next tool is shown.
    list_->SetReferenceHeight(library_.UpdateDrawingHeight());
    list_->UpdateScale();
    selected_ = list_->ToolIndex(index);
    ShowTool(library_.GetTool(selected_));
    return 1;
}

void CDlgTools::ShowTool(const CTool& tool) {
    selecting_ = true;
    type_->setCurrentIndex(tool.Type >= 0 && tool.Type < type_->count() ? tool.Type : 0);
    selecting_ = false;
    if (tool.IsDefined()) {
        SelectMaterial(tool.Matl);
        desc_ = tool.Desc;
        diam_ = tool.Diam;
        diamOffset_ = tool.DiamOffset;
        height_ = tool.Height;
        station_ = tool.Station;
        teeth_ = tool.Teeth;
        taper_ = tool.Type == TOOL_TAPERED_END_MILL ? tool.Extra1 : 0;
        corner_ = tool.Type == TOOL_BULL_MILL ? tool.Extra1 : 0;
        outer_ = tool.Type == TOOL_TAPERED_END_MILL ? tool.Extra2 : 0;
    } else {
        // An undefined tool has no values to show. Only these three are reset; diameter, teeth and
        // the rest keep what the previous tool left, as starting values for a new one.
        desc_.clear();
        diamOffset_ = 0;
        height_ = 0;
    }
    // This also sets shownStation_ from the field, so the -1 below must come after it. No field
    // value equals -1, and so the next save takes the station as shown.
    UpdateData(false);
    // A tool being defined takes the station its field shows.
    if (!tool.IsDefined()) shownStation_ = -1;
    UpdateToolControls();
}

// A tapered mill shows its outer diameter in the upper row and its diameter in the lower one. Both
// edits leave the grid before they are added again, and swapped_ records the layout so that
// UpdateToolControls moves them only on a change.
void CDlgTools::PlaceDiameterEdits(bool tapered) {
    QWidget* diameter = ui::find_control(this, kDiameter);
    QWidget* outer = ui::find_control(this, kOuter);
    grid_->removeWidget(diameter);
    grid_->removeWidget(outer);
    grid_->addWidget(tapered ? outer : diameter, upperRow_, 1);
    grid_->addWidget(tapered ? diameter : outer, lowerRow_, 1);
    swapped_ = tapered;
}

void CDlgTools::UpdateToolControls() {
    const int k = ShownType();
    if (k >= 0) {
        preview_->ChangeBitmap(tool_picture_id(k));
        for (int id : {kCorner, kCornerLabel}) setup_ui::show_control(this, id, k == TOOL_BULL_MILL);
        for (int id : {kTaper, kTaperLabel, kOuter, kLowerLabel, kOuterLabel})
            setup_ui::show_control(this, id, k == TOOL_TAPERED_END_MILL);
        setup_ui::show_control(this, kDiameterLabel, k != TOOL_TAPERED_END_MILL);
        for (int id : {kCurrentZ, kCorner, kDescription, kDiameter, kDiamOffset, kHeight, kOuter, kTeeth, kTaper,
                       kMaterial, kApply, kStation})
            setup_ui::enable_control(this, id, k != TOOL_UNDEFINED);
    }
    const bool reference = selected_ == 0;
    // Must follow the enabling by type above, which would otherwise switch these fields on again
    // for the reference tool.
    if (reference)
        for (int id : {kCurrentZ, kDescription, kHeight, kDiamOffset, kStation})
            setup_ui::enable_control(this, id, false);
    setup_ui::enable_control(this, kPaste, clipboardFilled_ && !reference && selected_ >= 0);
    setup_ui::enable_control(this, kCopy, k != TOOL_UNDEFINED && !reference && selected_ >= 0);
    if ((k == TOOL_TAPERED_END_MILL) != swapped_) PlaceDiameterEdits(k == TOOL_TAPERED_END_MILL);
}

void CDlgTools::OnTypeChanged() {
    if (selecting_) return;
    // The reference tool stays a tool: it measures every other one.
    if (selected_ == 0 && ShownType() == TOOL_UNDEFINED) {
        const int stored = library_.GetTool(0).Type;
        selecting_ = true;
        type_->setCurrentIndex(stored > 0 ? stored : TOOL_END_MILL);
        selecting_ = false;
    }
    UpdateToolControls();
}

// Copies the values as shown, including edits not yet applied, and does not store them in the
// library. If they are refused, the earlier clipboard content stays.
void CDlgTools::CopyTool() {
    CTool copy = selected_ >= 0 ? library_.GetTool(selected_) : CTool();
    if (!ReadInto(copy)) return;
    clipboard_ = copy;
    clipboardFilled_ = true;
    UpdateToolControls();
}

// Fills only the fields; the selected tool in the library changes when the values are next stored,
// by Apply, a change of selection or OK. Tool 0 cannot be pasted over.
void CDlgTools::PasteTool() {
    if (!clipboardFilled_ || selected_ <= 0) return;
    ShowTool(clipboard_);
}

void CDlgTools::TakeCurrentZ() {
    ControlContext* ctx = Context();
    if (!ctx || !confirm_atc_unconfigured(ctx) || !ctl_update_positions(ctx)) return;
    const ControlStatus status = ctl_status(ctx);
    if (status.axisCount < 3) return;
    // Reads the fields into their variables first, because the write-back below refills all the
    // fields from those variables, not just the height.
    UpdateData(true);
    // Adds the current tool's length to the Z position and takes off the Z shift: length 2.0,
    // position -1.5 and shift 0.25 give 0.25. The length is that of the tool in the machine, which
    // need not be the one selected in the list.
    height_ = ctl_tool_length(ctx, status.currentTool) + status.axes[2].position - status.positionShift[2];
    UpdateData(false);
    if (auto* edit = ui::find_control_as<QLineEdit>(this, kHeight)) {
        edit->setFocus();
        edit->selectAll();
    }
}

// Stores the shown tool before opening the materials dialog, so refused values keep it from
// opening. The stored values remain even if that dialog is cancelled.
void CDlgTools::EditMaterials() {
    if (selected_ >= 0) {
        CTool tool = library_.GetTool(selected_);
        if (!ReadInto(tool)) return;
        library_.SetTool(selected_, tool);
    }
    const std::string shown = ShownMaterial();
    CDlgMatlType dialog(library_, this, Context());
    if (dialog.exec() != QDialog::Accepted) return;
    FillMaterialCombo();
    // A renamed or deleted material leaves "(Undefined)" shown, so the tool
    // keeps its name and the offer below can bring the material back.
    SelectMaterial(shown);
    AddMissingMaterials();
}

bool CDlgTools::OnControlCommand(int id, unsigned notification) {
    if (notification == ui::BN_CLICKED) {
        switch (id) {
        // Apply selects the current row again, which stores the shown values and then reloads the
        // tool from the library.
        case kApply: SelectTool(list_->currentRow()); return true;
        case kCopy: CopyTool(); return true;
        case kPaste: PasteTool(); return true;
        case kCurrentZ: TakeCurrentZ(); return true;
        case kEditMaterials: EditMaterials(); return true;
        default: break;
        }
    }
    return CDlgBase::OnControlCommand(id, notification);
}

void CDlgTools::accept() {
    // SelectTool(-1) stores the last shown tool without loading another, and a refusal keeps the
    // dialog open. The separate UpdateData also checks the fields when no tool is selected, a case
    // in which SelectTool reads nothing.
    if (!UpdateData(true) || !SelectTool(-1)) return;
    QDialog::accept();
}
