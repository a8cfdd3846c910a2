/*
 * Edits a working copy of the library's tool materials, kept sorted by name so that list rows and
 * entries share one index. The fields show the entry at shown_, and their contents return to it
 * through CommitShown, which runs DoDataExchange to check and store them. A selection change, Add
 * and OK all commit first, and a failed check stops them. A commit can move the entry and change
 * shown_, so indexes taken earlier may be stale. Only accept writes the copy back to the library;
 * leaving any other way discards it.
 */
#include "control/tooling/ui/dlg_matl_type.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "control/services/common/message_box.h"
#include "control/tooling/tool_library.h"
#include "control/tooling/ui/tool_dialog_texts.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"

namespace {

// Strips trailing spaces and tabs only; leading ones stay, and a text of nothing but blanks
// becomes empty.
std::string trim_right(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
}

// Compares character codes, so capitals sort before small letters: "Zinc" comes before "alloy".
// Every sort and insertion must use this same order.
bool by_name(const ToolMaterial& a, const ToolMaterial& b) { return a.Name < b.Name; }

}  // namespace

CDlgMatlType::CDlgMatlType(CToolLibrary& library, QWidget* parent, ControlContext* context)
    : CDlgBase(kTemplateId, parent, context), library_(library) {
    setWindowTitle("Tool Material Types");
    list_ = new QListWidget(this);
    ui::set_control_id(list_, kList);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { OnSelectionChanged(row); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        if (auto* name = ui::find_control_as<QLineEdit>(this, kName)) {
            name->setFocus();
            name->selectAll();
        }
    });
    auto* left = new QVBoxLayout;
    left->addWidget(setup_ui::label(this, "Ma&terials:", 1686));
    left->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(setup_ui::button(this, "&Add", kAdd));
    buttons->addWidget(setup_ui::button(this, "&Delete", kDelete));
    left->addLayout(buttons);

    auto* right = new QVBoxLayout;
    QLabel* nameLabel = setup_ui::label(this, "&Name:", 1687);
    right->addWidget(nameLabel);
    right->addWidget(setup_ui::edit(this, kName));
    nameLabel->setBuddy(ui::find_control(this, kName));
    right->addWidget(setup_ui::label(this, "Material Class:", 1688));
    right->addWidget(setup_ui::radio(this, "&HSS", kHss));
    right->addWidget(setup_ui::radio(this, "Car&bide", kCarbide));
    QLabel* factorLabel = setup_ui::label(this, "&Multiplier:", 1689);
    right->addWidget(factorLabel);
    right->addWidget(setup_ui::edit(this, kMultiplier));
    factorLabel->setBuddy(ui::find_control(this, kMultiplier));
    auto* listLabel = ui::find_control_as<QLabel>(this, 1686);
    if (listLabel) listLabel->setBuddy(list_);
    setup_ui::ok_cancel(this, right, false);
    right->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    for (int i = 0; i < library_.MaterialCount(); ++i)
        if (auto material = library_.GetMaterial(i)) entries_.push_back(*material);
    // Stable, so materials with equal names keep the library's order.
    std::stable_sort(entries_.begin(), entries_.end(), by_name);
    FillList();
    // -1 stands for no entry; the exchange, Add and Delete all test for it.
    shown_ = entries_.empty() ? -1 : 0;
}

void CDlgMatlType::OnInitDialog() {
    AddField(kMultiplier, SF_EXPRESSION, shown_ >= 0 ? entries_[shown_].Factor : 1.0);
    CDlgBase::OnInitDialog();
    Show(shown_);
}

void CDlgMatlType::FillList() {
    // Clearing and filling can change the list's current row; the flag keeps OnSelectionChanged
    // from committing fields in the middle of it.
    filling_ = true;
    list_->clear();
    for (const ToolMaterial& m : entries_) list_->addItem(QString::fromStdString(m.Name));
    filling_ = false;
}

void CDlgMatlType::Show(int row) {
    // Set before the exchange, which fills the fields from the entry at shown_.
    shown_ = row;
    filling_ = true;
    list_->setCurrentRow(row);
    filling_ = false;
    UpdateData(false);
    UpdateButtons();
}

void CDlgMatlType::UpdateButtons() {
    setup_ui::enable_control(this, kAdd, static_cast<int>(entries_.size()) < kMaxMaterials);
    // The last material cannot be deleted, so a list that had entries never becomes empty.
    setup_ui::enable_control(this, kDelete, entries_.size() > 1);
}

// The match is exact, including case. `except` is the row that may hold the name itself; -1
// excludes none.
bool CDlgMatlType::NameTaken(const std::string& name, int except) const {
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i)
        if (i != except && entries_[i].Name == name) return true;
    return false;
}

void CDlgMatlType::DoDataExchange(DataExchange& dx) {
    if (shown_ < 0 || shown_ >= static_cast<int>(entries_.size())) return;
    ToolMaterial& shown = entries_[shown_];
    // Factor and name are exchanged through local copies, so a failed check leaves the entry
    // untouched.
    double factor = shown.Factor;
    DDX_Field(dx, kMultiplier, factor);
    std::string name = shown.Name;
    DDX_Text(dx, kName, name);
    auto* hss = ui::find_control_as<QRadioButton>(this, kHss);
    auto* carbide = ui::find_control_as<QRadioButton>(this, kCarbide);
    if (!dx.saving) {
        if (hss) hss->setChecked(shown.Category == 0);
        if (carbide) carbide->setChecked(shown.Category == 1);
        return;
    }
    // The limits themselves are accepted.
    if (factor < kMinFactor || factor > kMaxFactor) {
        shell::show_message("Please enter a number between 0.01 and 100.", shell::MB_OK | shell::MB_ICONWARNING);
        return dx.Fail(ui::find_control(this, kMultiplier));
    }
    // Trimmed before the comparisons, so that "HSS " counts as "HSS".
    name = trim_right(name);
    // An unchanged name skips the test, so duplicates that came from the library do not block
    // editing the other fields.
    if (name != shown.Name && NameTaken(name, shown_)) {
        std::string text = tool_dialog_text(IDS_MATERIAL_NOT_UNIQUE);
        if (const size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, name);
        shell::show_message(text, shell::MB_OK | shell::MB_ICONERROR);
        return dx.Fail(ui::find_control(this, kName));
    }
    shown.Factor = factor;
    shown.Category = carbide && carbide->isChecked() ? 1 : 0;
    if (name == shown.Name) return;
    // A new name moves the entry to its alphabetical place.
    shown.Name = name;
    // `shown` refers into the vector and no longer names this entry after the erase, hence the
    // copy.
    const ToolMaterial renamed = shown;
    entries_.erase(entries_.begin() + shown_);
    // With A, C, D and A renamed to Cx, the erase leaves C, D and the entry goes in at row 1,
    // between them.
    const auto place = std::upper_bound(entries_.begin(), entries_.end(), renamed, by_name);
    const auto inserted = entries_.insert(place, renamed);  // may move the entries
    shown_ = static_cast<int>(inserted - entries_.begin());
    FillList();
    filling_ = true;
    list_->setCurrentRow(shown_);
    filling_ = false;
}

bool CDlgMatlType::CommitShown() { return UpdateData(true); }

void CDlgMatlType::OnSelectionChanged(int row) {
    // Ignores changes made by the dialog itself and a return to the row already shown.
    if (filling_ || row == shown_) return;
    if (!CommitShown()) {
        // The fields failed their check, so the selection goes back to the row they belong to,
        // flagged so that this does not start another commit.
        filling_ = true;
        list_->setCurrentRow(shown_);
        filling_ = false;
        return;
    }
    // The commit may have moved entries; the chosen name decides.
    const QListWidgetItem* chosen = list_->currentItem();
    int target = row;
    if (chosen) {
        for (int i = 0; i < static_cast<int>(entries_.size()); ++i)
            if (QString::fromStdString(entries_[i].Name) == chosen->text()) target = i;
    }
    Show(target);
}

// Raises the number at the name's end until no entry has the result: "HSS" gives "HSS1", or "HSS2"
// if that is taken, and "Mill09" gives "Mill10". The name changes at least once, even if it was
// free.
std::string CDlgMatlType::MakeUniqueName(const std::string& name) const {
    std::string candidate = name;
    do {
        size_t digits = candidate.size();
        while (digits > 0 && candidate[digits - 1] >= '0' && candidate[digits - 1] <= '9') --digits;
        const std::string tail = candidate.substr(digits);
        // Long digit runs count as large numbers without overflowing.
        const unsigned long long n = tail.empty() || tail.size() > 18 ? 0 : std::stoull(tail);
        // A run of up to 18 digits fits the 64-bit number; a longer one counts as 0 and is
        // replaced by 1.
        candidate = candidate.substr(0, digits) + std::to_string(n + 1);
    } while (NameTaken(candidate, -1));
    return candidate;
}

void CDlgMatlType::Add() {
    // The commit comes before the copy, so that the new material starts from the values just
    // typed. It can also move the entry, which is why shown_ is read only afterwards.
    if (static_cast<int>(entries_.size()) >= kMaxMaterials || shown_ < 0 || !CommitShown()) return;
    ToolMaterial copy = entries_[shown_];
    copy.Name = MakeUniqueName(copy.Name);
    const auto place = std::upper_bound(entries_.begin(), entries_.end(), copy, by_name);
    const auto inserted = entries_.insert(place, copy);  // may move the entries
    // The insertion point is the new row, because the list is refilled in the entries' order.
    const int row = static_cast<int>(inserted - entries_.begin());
    FillList();
    Show(row);
    // The generated name is selected, so typing replaces it at once.
    if (auto* edit = ui::find_control_as<QLineEdit>(this, kName)) {
        edit->setFocus();
        edit->selectAll();
    }
}

void CDlgMatlType::Delete() {
    if (entries_.size() <= 1 || shown_ < 0) return;
    if (tool_message(IDS_DELETE_MATERIAL_ASK, shell::MB_YESNO | shell::MB_ICONQUESTION | shell::MB_DEFBUTTON2) !=
        shell::IDYES)
        return;
    // There is no commit first: edits still in the fields are dropped with the entry.
    entries_.erase(entries_.begin() + shown_);
    FillList();
    // The next entry moves up into the same row. After deleting row 2 of three, two remain and row
    // 1 is shown.
    Show(std::min(shown_, static_cast<int>(entries_.size()) - 1));
}

bool CDlgMatlType::OnControlCommand(int id, unsigned notification) {
    if (notification == ui::BN_CLICKED) {
        if (id == kAdd) return Add(), true;
        if (id == kDelete) return Delete(), true;
    }
    return CDlgBase::OnControlCommand(id, notification);
}

void CDlgMatlType::accept() {
    // A failed check keeps the dialog open and the library unchanged.
    if (!CommitShown()) return;
    // Replaces the library's materials in one step, in name order.
    library_.SetMaterials(entries_);
    QDialog::accept();
}
