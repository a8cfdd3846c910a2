/*
 * Edits a copy of a tool library's materials, kept sorted in step with the list rows, and stores
 * it back when the dialog is accepted. Before another entry is chosen or added, or the dialog is
 * accepted, ValidateCurrent takes the fields over into the current entry or refuses them. Each
 * loaded entry carries its original position, so that a tool's old reference can be traced to the
 * new name. The selecting_ flag marks row changes made by the code itself, which must not count as
 * the operator's choice.
 */
#include "Turnkit/ui/dlg_tmatl_type.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "Turnkit/ui/material_names.h"
#include "Turnkit/ui/server_exports.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/dialogs/dialog_core.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "control/services/common/message_box.h"
#include "platform/com/unknown.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"

namespace turnkit_ui {

namespace {

constexpr const char* kDuplicateName =
    "Error: The Tool Material Name '%1' already exists.\nEach name must be unique.";  // string 2133
constexpr const char* kEmptyName = "Error: The Tool Material Name cannot be empty.\nPlease enter a name.";
constexpr const char* kConfirmDelete = "Are you sure you want to delete this material type?";  // string 2132
constexpr const char* kFirstNewName = "Material1";                                             // Add on an empty list

std::string replace_first(std::string text, const std::string& mark, const std::string& by) {
    const auto at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), by);
    return text;
}

}  // namespace

CDlgTMatlType::CDlgTMatlType(std::shared_ptr<turnkit::ITToolLibrary> library, std::int32_t client, bool unitsInch,
                             QWidget* parent)
    : TurnkitDialogBase(kTemplateId, client, unitsInch, parent), library_(std::move(library)) {
    setWindowTitle("Tool Material Types");
    list_ = new QListWidget(this);
    ui::set_control_id(list_, kList);
    connect(list_, &QListWidget::currentRowChanged, this, [this] { OnSelectionChanged(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { FocusName(); });

    auto* fields = new QGridLayout;
    fields->addWidget(setup_ui::label(this, "&Name:", 1687), 0, 0);
    fields->addWidget(setup_ui::edit(this, kName), 0, 1);
    fields->addWidget(setup_ui::label(this, "Material Class:", 1688), 1, 0);
    auto* classes = new QHBoxLayout;
    classes->addWidget(setup_ui::radio(this, "&HSS", kHss));
    classes->addWidget(setup_ui::radio(this, "Car&bide", kCarbide));
    fields->addLayout(classes, 1, 1);
    fields->addWidget(setup_ui::label(this, "&Multiplier:", 1689), 2, 0);
    fields->addWidget(setup_ui::edit(this, kMultiplier), 2, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(setup_ui::label(this, "Ma&terials:", 1686));
    left->addWidget(list_);
    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    auto* editing = new QHBoxLayout;
    editing->addWidget(setup_ui::button(this, "&Add", kAdd));
    editing->addWidget(setup_ui::button(this, "&Delete", kDelete));
    right->addLayout(editing);
    right->addStretch(1);
    auto* closing = new QHBoxLayout;
    closing->addStretch(1);
    setup_ui::ok_cancel(this, closing, false);
    right->addLayout(closing);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);
    AddField(kMultiplier, 1, multiplier_);
}

std::vector<std::string> CDlgTMatlType::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : entries_) names.push_back(entry.name);
    return names;
}

// The way from old to new name goes through the position in loaded_, not through the names, so
// exchanged names come out right: if A and B were renamed to B and A by way of a third name, the
// reference A has origin 0 and yields B. Handing back the reference itself for an unchanged
// material tells CarryRenamesToTools that the tool needs no writing.
std::string CDlgTMatlType::RenamedReference(const std::string& reference) const {
    if (reference.empty()) return reference;  // a tool without a material
    const int origin = referenced_material(reference, loaded_);
    if (origin < 0) return reference;
    const auto now =
        std::find_if(entries_.begin(), entries_.end(), [origin](const Entry& e) { return e.origin == origin; });
    return now == entries_.end() || now->name == loaded_[origin] ? reference : now->name;
}

double CDlgTMatlType::GetMaxValue(int id) { return id == kMultiplier ? 100.0 : CDlgBase::GetMaxValue(id); }

double CDlgTMatlType::GetMinValue(int id) { return id == kMultiplier ? 0.01 : CDlgBase::GetMinValue(id); }

void CDlgTMatlType::OnInitDialog() {
    CDlgBase::OnInitDialog();
    entries_.clear();
    loaded_.clear();
    std::vector<turnkit::MaterialEntry> materials;
    library_materials(library_.get(), &materials);
    for (auto& material : materials) {
        loaded_.push_back(material.name);
        // The name has to be copied into loaded_ before the material is moved from. After that
        // push the size is one more than the new index, so the first material gets origin 0.
        InsertSorted(Entry{std::move(material), static_cast<int>(loaded_.size()) - 1});
    }
    Fill();
    SelectEntry(entries_.empty() ? -1 : 0);
    UpdateButtons();
    RequestTranslation(kTranslateMaterialDialog);
}

void CDlgTMatlType::InsertSorted(Entry entry) {
    // entries_ must already be in order for the binary search. A name that ranks equal to existing
    // ones goes behind them.
    const auto at = std::upper_bound(entries_.begin(), entries_.end(), entry,
                                     [](const auto& a, const auto& b) { return material_name_before(a.name, b.name); });
    entries_.insert(at, std::move(entry));
}

// Must follow each change in the order or names of entries_, since row i of the list stands for
// entries_[i]. Clearing loses the chosen row, so callers select one afterwards.
void CDlgTMatlType::Fill() {
    selecting_ = true;
    list_->clear();
    for (const auto& entry : entries_) list_->addItem(ui::qt_text(entry.name));
    selecting_ = false;
}

// Replaces the fields without looking at what was typed, so callers validate or give up the old
// entry first. With -1, for an empty library, no entry is being edited.
void CDlgTMatlType::SelectEntry(int index) {
    current_ = index;
    selecting_ = true;
    list_->setCurrentRow(index);
    selecting_ = false;
    if (index >= 0) {
        name_ = entries_[index].name;
        category_ = entries_[index].category;
        multiplier_ = entries_[index].factor;
    }
    UpdateData(false);
}

void CDlgTMatlType::DoDataExchange(DataExchange& dx) {
    ExchangeField(dx, kMultiplier, multiplier_);
    DDX_Text(dx, kName, name_);
    // Category 1 is carbide and any other value shows as HSS, so a category of 2 is turned into 0
    // at the next save.
    int carbide = category_ == 1 ? 1 : 0;
    int hss = 1 - carbide;
    DDX_Check(dx, kHss, hss);
    DDX_Check(dx, kCarbide, carbide);
    if (dx.saving) category_ = carbide ? 1 : 0;
}

bool CDlgTMatlType::ValidateCurrent() {
    if (current_ < 0) return true;
    if (!UpdateData(true)) return false;
    name_ = trim_right(name_);
    // Tools name their material, so a nameless material could never be chosen.
    if (name_.empty()) return RefuseName(kEmptyName);
    if (name_ != entries_[current_].name) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (static_cast<int>(i) == current_ || entries_[i].name != name_) continue;
            return RefuseName(replace_first(kDuplicateName, "%1", name_));
        }
    }
    // Starting from a copy keeps origin, which ties the renamed entry to the tools that still use
    // the old name.
    Entry edited = entries_[current_];
    edited.name = name_;
    edited.category = category_;
    edited.factor = multiplier_;
    const bool renamed = edited.name != entries_[current_].name;
    if (!renamed) {
        entries_[current_] = edited;
        return true;
    }
    // The old place may be wrong for the new name. Taking the entry out and inserting it again
    // keeps the order InsertSorted relies on, and the search below finds this entry because
    // duplicates were refused above.
    entries_.erase(entries_.begin() + current_);
    InsertSorted(edited);
    Fill();
    const auto at = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.name == name_; });
    current_ = static_cast<int>(at - entries_.begin());
    selecting_ = true;
    list_->setCurrentRow(current_);
    selecting_ = false;
    return true;
}

// The fields keep what was typed, so that the operator only mends the name.
bool CDlgTMatlType::RefuseName(const std::string& message) {
    shell::show_message(message, shell::MB_OK | shell::MB_ICONERROR);
    FocusName();
    return false;
}

void CDlgTMatlType::OnSelectionChanged() {
    if (selecting_) return;
    const int wanted = list_->currentRow();
    // The name is noted before validation because a rename can shift the rows. With A, B, C and A
    // renamed to Z, a click on B asks for row 1; once Z has moved to the end, B is in row 0 and
    // row 1 holds C.
    const std::string wantedName =
        wanted >= 0 && wanted < static_cast<int>(entries_.size()) ? entries_[wanted].name : "";
    const int previous = current_;
    if (!ValidateCurrent()) {
        // The list has already moved to the clicked row, so the highlight is put back on the entry
        // still in the fields; the flag keeps this from starting the handler again.
        selecting_ = true;
        list_->setCurrentRow(previous);
        selecting_ = false;
        return;
    }
    // The list may have been re-sorted by a rename; find the wanted entry again.
    int index = -1;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == wantedName) index = static_cast<int>(i);
    SelectEntry(index >= 0 ? index : current_);
}

bool CDlgTMatlType::OnControlCommand(int id, unsigned notification) {
    if (notification == ui::BN_CLICKED && id == kAdd) {
        OnAdd();
        return true;
    }
    if (notification == ui::BN_CLICKED && id == kDelete) {
        OnDelete();
        return true;
    }
    return CDlgBase::OnControlCommand(id, notification);
}

void CDlgTMatlType::OnAdd() {
    // Validating first means the copy is made from the values just typed. At the limit of 50
    // nothing happens, not even the check.
    if (static_cast<int>(entries_.size()) >= kMaxMaterials || !ValidateCurrent()) return;
    Entry made{{kFirstNewName, 0, 1.0}};
    if (current_ >= 0) {
        made = entries_[current_];
        made.name = next_free_name(made.name, Names());
        made.origin = -1;  // a copy: no tool uses it yet
    }
    const std::string name = made.name;
    InsertSorted(made);
    Fill();
    const auto at = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.name == name; });
    SelectEntry(static_cast<int>(at - entries_.begin()));
    UpdateButtons();
    FocusName();
}

void CDlgTMatlType::OnDelete() {
    if (current_ < 0 || entries_.size() <= 1) return;
    // MB_DEFBUTTON2 makes No the default answer, so pressing Enter at once deletes nothing.
    if (shell::show_message(kConfirmDelete, shell::MB_YESNO | shell::MB_ICONQUESTION | shell::MB_DEFBUTTON2) !=
        shell::IDYES)
        return;
    const int index = current_;
    entries_.erase(entries_.begin() + index);
    Fill();
    current_ = -1;  // the deleted entry's fields are not validated
    // Shows the entry that moved up into the gap, or else the new last one: after deleting index 2
    // of three, min(2, 1) gives 1.
    SelectEntry(std::min(index, static_cast<int>(entries_.size()) - 1));
    UpdateButtons();
}

// Uses the same limits as OnAdd and OnDelete, so it has to run after each change in the number of
// entries.
void CDlgTMatlType::UpdateButtons() {
    setup_ui::enable_control(this, kAdd, static_cast<int>(entries_.size()) < kMaxMaterials);
    setup_ui::enable_control(this, kDelete, entries_.size() > 1);
}

void CDlgTMatlType::FocusName() {
    if (auto* edit = ui::find_control_as<QLineEdit>(this, kName)) {
        edit->setFocus();
        edit->selectAll();
    }
}

void CDlgTMatlType::accept() {
    if (!ValidateCurrent()) return;
    // Copying into MaterialEntry drops origin, which has a meaning only inside this dialog.
    // loaded_ keeps the old names, so the tools can still be matched after this call.
    set_library_materials(library_.get(), std::vector<turnkit::MaterialEntry>(entries_.begin(), entries_.end()));
    CarryRenamesToTools();
    QDialog::accept();
}

void CDlgTMatlType::CarryRenamesToTools() {
    std::int16_t size = 0;
    library_->get_LibrarySize(&size);
    // Each tool is renamed at most once, so exchanged names are not exchanged back.
    for (int n = 0; n < size; ++n) {
        std::shared_ptr<platform::com::IDispatch> object;
        library_->GetTool(static_cast<std::int16_t>(n), &object);
        const auto tool = platform::com::query<turnkit::ITTool>(object);
        if (!tool) continue;
        std::string material;
        tool->get_MaterialType(&material);
        const std::string renamed = RenamedReference(material);
        if (renamed != material) set_tool_material(tool.get(), renamed);
    }
}

}  // namespace turnkit_ui
