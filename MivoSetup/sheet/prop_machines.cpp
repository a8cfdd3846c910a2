/*
 * Shows the installed configurations as a two-level tree, models above serial numbers, and runs
 * the commands that act on the selected one. records_ holds the list, and tree rows refer to it by
 * index, so a change to records_ has to be followed by FillTree, which also finds the active
 * record and sets the buttons. Make Active stores the choice and closes the sheet for a restart.
 * Import and Create Copy end in Rescan, which reads the list afresh, while Remove edits records_
 * in place. The delegate calls back into the page to choose a font as rows are painted.
 */
#include "MivoSetup/sheet/prop_machines.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "Kitwright/common/file_copy.h"
#include "Kitwright/common/file_utils.h"
#include "Kitwright/package/descriptor_names.h"
#include "MivoSetup/app/machine_configs.h"
#include "MivoSetup/app/setup_app.h"
#include "control/panels/dialogs/dialog_translation.h"
#include "control/services/language/translate.h"
#include "platform/files/files.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"

namespace setup {
namespace {

// Serial rows store their index in records_ under this role; model rows store kNoRecord, which is
// how the handlers tell the two apart.
constexpr int kRecordRole = Qt::UserRole;
constexpr int kNoRecord = -1;
constexpr int kImportPollMs = 50;

// Current items in the tree's bold font, others plain, underlined while hot.
class MachineItemDelegate : public QStyledItemDelegate {
public:
    // The page is the delegate's parent and so deletes it; a view does not take ownership of its
    // delegate.
    explicit MachineItemDelegate(CPropMachines& page) : QStyledItemDelegate(&page), page_(page) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base call fills the whole option, font included, so it has to run before the font is
        // replaced.
        QStyledItemDelegate::initStyleOption(option, index);
        const QTreeWidgetItem* item = page_.Tree()->itemFromIndex(index);
        if (item && page_.IsCurrent(item)) {
            option->font = page_.BoldFont();
        } else {
            option->font = (option->state & QStyle::State_MouseOver) ? page_.HotFont() : page_.PlainFont();
        }
    }

private:
    CPropMachines& page_;
};

std::string translated(const char* english) {
    std::string text = english;
    shell::translate_app_string(text);
    return text;
}

QPushButton* make_button(QWidget* page, int id, const char* text) {
    auto* button = new QPushButton(text, page);
    ui::set_control_id(button, id);
    return button;
}

// Cuts blanks from both ends and keeps those inside: for "  Mill 2 " first is 2 and the last kept
// position is 7, giving 6 characters, "Mill 2". Text of blanks alone returns empty early, since
// substr would throw when started at npos.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

CPropMachines::CPropMachines(CTARKSetupApp& app, SheetCloser closeSheet, QWidget* parent)
    : QWidget(parent), app_(app), closeSheet_(std::move(closeSheet)), askName_(ask_copy_name) {
    tree_ = new QTreeWidget(this);
    ui::set_control_id(tree_, kTree);
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setAllColumnsShowFocus(true);
    tree_->setDragEnabled(false);
    // Tracking and the hover attribute let rows follow the pointer with no button held, which the
    // delegate's underline depends on.
    tree_->setMouseTracking(true);
    tree_->viewport()->setAttribute(Qt::WA_Hover);
    // The plain font is read before the tree itself is set to bold; the underlined and bold fonts
    // are derived from it, so a later read would make all three bold.
    plain_ = tree_->font();
    underlined_ = plain_;
    underlined_.setUnderline(true);
    bold_ = plain_;
    bold_.setWeight(QFont::Bold);
    tree_->setFont(bold_);
    tree_->setItemDelegate(new MachineItemDelegate(*this));

    auto* buttons = new QVBoxLayout;
    const std::pair<int, const char*> kButtons[] = {
        {kMakeActive, "Make &Active"}, {kImport, "&Import..."}, {kRemove, "&Remove"}, {kCreateCopy, "&Create Copy..."}};
    for (const auto& [id, text] : kButtons) buttons->addWidget(make_button(this, id, text));
    const int ids[] = {kMakeActive, kImport, kRemove, kCreateCopy};
    translate_dialog(this, "DlgMachines", ids);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tree_, 1);
    layout->addLayout(buttons);

    connect(Button(kMakeActive), &QPushButton::clicked, this, &CPropMachines::OnMakeActive);
    connect(Button(kImport), &QPushButton::clicked, this, &CPropMachines::OnImport);
    connect(Button(kRemove), &QPushButton::clicked, this, &CPropMachines::OnRemove);
    connect(Button(kCreateCopy), &QPushButton::clicked, this, &CPropMachines::OnCreateCopy);
    connect(tree_, &QTreeWidget::currentItemChanged, this, &CPropMachines::OnSelChangedTree);

    // The default starter runs kitloader from the program folder. It is called at the click, so
    // SetImportStarter can replace it at any time before that.
    startImport_ = [this] { return platform::Process::start(app_.ProgramFolder() + "kitloader", {}); };
    records_ = app_.Configurations().List();
    FillTree();
}

// Callers use the result without a null check, so the id has to be one of the four buttons made in
// the constructor.
QPushButton* CPropMachines::Button(int id) const { return ui::find_control_as<QPushButton>(this, id); }

std::string CPropMachines::ActiveFolder() const {
    const shell::MachineConfigInfo* info = app_.MachineInfo();
    return info ? info->GetConfigFolder() : std::string();
}

// Rebuilds the tree from records_ and works out active_ again. Signals stay blocked because
// clearing and selecting would otherwise run the selection handler on a half-built tree; the
// handler is called directly at the end instead.
void CPropMachines::FillTree() {
    const QSignalBlocker blocker(tree_);
    tree_->clear();
    active_.reset();
    const std::string active_folder = ActiveFolder();
    QTreeWidgetItem* active_item = nullptr;
    for (const ModelGroup& group : group_by_model(records_)) {
        auto* model_item = new QTreeWidgetItem(tree_, {ui::qt_text(group.display_name)});
        model_item->setData(0, kRecordRole, kNoRecord);
        for (const size_t index : group.records) {
            const shell::MachineIdent& record = records_[index];
            auto* item = new QTreeWidgetItem(model_item, {ui::qt_text(record.serial)});
            // The index is into records_, not into the group: if a model owns records 0 and 2, its
            // two children store 0 and 2.
            item->setData(0, kRecordRole, static_cast<int>(index));
            // The first match becomes active_ and the selected row. active_ is a copy, so it stays
            // valid when records_ is replaced or shortened.
            if (!active_ && same_config_folder(record.folder, active_folder, app_.DataFolder())) {
                active_ = record;
                active_item = item;
            }
        }
    }
    if (active_item) {
        active_item->parent()->setExpanded(true);
        tree_->setCurrentItem(active_item);
    } else {
        // Without an active record no row is selected here, so all models are opened and the
        // buttons other than Import end up disabled.
        tree_->expandAll();
    }
    OnSelChangedTree();
}

int CPropMachines::SelectedIndex() const {
    const QTreeWidgetItem* item = tree_->currentItem();
    return item ? item->data(0, kRecordRole).toInt() : kNoRecord;
}

// Returns null for a model row or no selection. The pointer leads into records_ and must not be
// used after that vector is erased from or reassigned.
const shell::MachineIdent* CPropMachines::SelectedRecord() const {
    const int index = SelectedIndex();
    return index >= 0 && index < static_cast<int>(records_.size()) ? &records_[static_cast<size_t>(index)] : nullptr;
}

bool CPropMachines::IsCurrent(const QTreeWidgetItem* item) const {
    const int index = item->data(0, kRecordRole).toInt();
    if (index >= 0 && index < static_cast<int>(records_.size())) {
        return same_config_folder(records_[static_cast<size_t>(index)].folder, ActiveFolder(), app_.DataFolder());
    }
    // A model row has no folder to compare, so its caption is matched against the active model's
    // name, ignoring case.
    const shell::MachineConfigInfo* info = app_.MachineInfo();
    return info && platform::equals_nocase(item->text(0).toStdString(), info->GetModelName());
}

void CPropMachines::OnSelChangedTree() {
    const shell::MachineIdent* record = SelectedRecord();
    // The active configuration can be copied but neither activated again nor removed; a model row
    // allows none of the three.
    const bool inactive = record && !same_config_folder(record->folder, ActiveFolder(), app_.DataFolder());
    Button(kCreateCopy)->setEnabled(record != nullptr);
    Button(kMakeActive)->setEnabled(inactive);
    Button(kRemove)->setEnabled(inactive);
    Button(kImport)->setEnabled(true);
}

void CPropMachines::OnMakeActive() {
    const shell::MachineIdent* record = SelectedRecord();
    if (!record) return;
    if (shell::message_box_tr("To make this Active, MivoSetup will need to be restarted. Changes made to the current "
                              "configuration will be saved. Make the selected Configuration active?",
                              shell::MB_YESNO | shell::MB_ICONQUESTION) != shell::IDYES) {
        return;
    }
    app_.Configurations().Select(*record);
    app_.SetRestart(true);
    // Closing comes last, so the selection and the restart flag are already set when the sheet
    // ends.
    if (closeSheet_) closeSheet_();
}

void CPropMachines::OnImport() {
    // A missing starter gives an empty process and so takes the same error path as a failed start.
    platform::Process process = startImport_ ? startImport_() : platform::Process();
    if (!process) {
        shell::show_message("CreateProcess Failed!", shell::MB_OK | shell::MB_ICONERROR);
        return;
    }
    // The import is the operator's own dialog, so its length is theirs; the
    // wait ends with it or with the application, and the window keeps being
    // drawn, disabled so nothing else starts.
    QWidget* sheet = window();
    sheet->setEnabled(false);
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        // A zero wait asks whether the process has ended without blocking, so its end is noticed
        // at the next 50 ms tick.
        if (process.wait_for(std::chrono::milliseconds(0))) loop.quit();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    poll.start(kImportPollMs);
    loop.exec();
    sheet->setEnabled(true);

    // Selects the configuration that was active before the import again, from the copy made by
    // FillTree, before the list is read anew.
    if (active_) app_.Configurations().Select(*active_);
    Rescan();
}

void CPropMachines::Rescan() {
    // The rows go first because their indexes refer to the list that is about to be replaced.
    tree_->clear();
    app_.Configurations().Scan(true);
    records_ = app_.Configurations().List();
    FillTree();
}

// Asks twice: whether to remove at all, then whether to delete the folder or just mark it.
// Answering No to the second question still removes the configuration, by the marker file.
void CPropMachines::OnRemove() {
    const int index = SelectedIndex();
    const shell::MachineIdent* record = SelectedRecord();
    if (!record) return;
    if (shell::message_box_tr("Remove selected Configuration?", shell::MB_YESNO | shell::MB_ICONQUESTION) !=
        shell::IDYES) {
        return;
    }
    const bool permanent = shell::message_box_tr(
                               "Do you want to Permanently Delete the Configuration? If you say YES, the entire "
                               "Configuration folder will be deleted. If you say NO, a file 'Ignore.me' will be "
                               "created to mark the Configuration as Removed.",
                               shell::MB_YESNO | shell::MB_ICONQUESTION) == shell::IDYES;
    int error = 0;
    const int result = remove_configuration_folder(record->folder, permanent, &error);
    // The record pointer is invalid from here on, which is why the folder was used first. Later
    // records move down one place, so removing index 1 turns 2 into 1, and FillTree has to store
    // new indexes.
    records_.erase(records_.begin() + index);
    if (result < 0) {
        char text[96];
        std::snprintf(text, sizeof text, "Error (0x%08lx - %ld) removing the Configuration.", 0x80004005ul,
                      static_cast<long>(error));
        shell::show_message(text, shell::MB_OK | shell::MB_ICONERROR);
    }
    FillTree();
}

void CPropMachines::OnCreateCopy() {
    const shell::MachineIdent* record = SelectedRecord();
    if (!record) return;
    const std::string source = record->folder;
    const std::string source_name = config_name_of(source);
    // The proposed name for a source called Mill is "Copy of Mill".
    std::string name = source_name.empty() ? "Untitled" : "Copy of " + source_name;
    // Repeats until the name is valid, offering the rejected text, already trimmed, for
    // correction. Cancel leaves with nothing changed on disk.
    for (;;) {
        const std::optional<std::string> answer = askName_(this, name);
        if (!answer) return;
        name = trimmed(*answer);
        if (kitwright::is_valid_config_name(name)) break;
        shell::message_box_tr(
            "That Configuration Name is invalid.  You can not use characters that are not valid in "
            "file names (<>:\"|\\/",
            shell::MB_OK | shell::MB_ICONERROR);
    }
    if (source_name.empty()) return;
    const std::string target = copy_folder_for(source, name);
    // Ignoring case also refuses MILL as a copy of Mill. This check has to precede the next one,
    // where a target equal to the source would count as an existing folder and could be deleted
    // before it was copied.
    if (platform::equals_nocase(target, platform::add_trailing_separator(source))) {
        shell::message_box_tr("Cannot create a copy with the same name!", shell::MB_OK | shell::MB_ICONWARNING);
        return;
    }
    if (const auto existing = platform::find_path_nocase(target); existing && platform::directory_exists(*existing)) {
        const int answer = shell::message_box_tr(
            "Config Directory already exists.  Do you want to delete the contents of the directory before copying "
            "(it is recommended that you do)?",
            shell::MB_YESNOCANCEL | shell::MB_ICONQUESTION);
        if (answer == shell::IDCANCEL) return;
        // Deletes under the spelling found on disk, which may differ in case from target.
        // Answering No keeps the old contents and copies over them.
        if (answer == shell::IDYES) kitwright::delete_tree(existing->string());
    }
    platform::create_directory_path(target);
    kitwright::copy_folder_tree(source, target, false, true);
    // Runs after the copy so that it works on the target's copied files; the rescan then brings
    // the new configuration into the tree.
    write_copy_serial(target, name);
    Rescan();
}

// Returns the text as typed, or nothing on Cancel; OnCreateCopy does the trimming and the validity
// check.
std::optional<std::string> ask_copy_name(QWidget* parent, const std::string& initial) {
    QDialog dialog(parent);
    dialog.setWindowTitle(ui::qt_text(translated("Enter Name of Copy")));
    auto* label = new QLabel("New Configuration:", &dialog);
    ui::set_control_id(label, 1359);
    auto* edit = new QLineEdit(ui::qt_text(initial), &dialog);
    ui::set_control_id(edit, 1600);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    ui::set_control_id(buttons->button(QDialogButtonBox::Ok), 1);
    ui::set_control_id(buttons->button(QDialogButtonBox::Cancel), 2);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    // The edit field's id is left out, because its text is a proposed name and not a caption to
    // translate.
    const int ids[] = {1359, 1, 2};
    translate_dialog(&dialog, "DlgCopyConfig", ids);
    edit->selectAll();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return edit->text().toStdString();
}

}  // namespace setup
