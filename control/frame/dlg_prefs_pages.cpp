/*
 * Builds the Preferences pages in code and moves settings between their controls and the
 * PrefsValues that they share by reference. Controls carry numeric ids, and DoDataExchange,
 * OnControlCommand and the enabling code name them by those ids, so an id must agree in all these
 * places. Plain fields move in DoDataExchange, in the direction that dx.saving gives. The backup
 * folder, the colours, the mode, the command permissions and the log masks are written to the
 * shared values outside that exchange, as the operator acts. The security page puts mode and
 * permission changes to mode_, and the log page shows two masks through one list.
 */
#include "control/frame/dlg_prefs_pages.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "control/panels/frame/frame_utils.h"
#include "control/editor/dlg_code_colors.h"
#include "control/services/language/ini_file.h"
#include "control/services/language/translate.h"
#include "control/services/security/command_access_table.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"

namespace {

// Upper bound in minutes, inclusive; CDlgPrefEditor::DoDataExchange checks it, since the field
// itself limits only the number of characters.
constexpr int kMaxAutoSaveDelay = 100;
// This and kMaxFolder count characters. QLineEdit cuts longer text to the limit, whether it is
// typed or set from code.
constexpr int kMaxExtension = 3;
constexpr int kMaxFolder = 255;
constexpr unsigned kStringModeUser = 2028, kStringModeAdmin = 2029, kStringUserModeRefusal = 2030;

// Works for any widget with a (QString, QWidget*) constructor. The page becomes the Qt parent and
// so owns the control; the id is what the exchange and lookup code use later, so a control made
// without it could not be reached by number.
template <class Control>
Control* make(QWidget* page, int id, const char* text) {
    auto* control = new Control(QString::fromUtf8(text), page);
    ui::set_control_id(control, id);
    return control;
}

QLineEdit* edit(QWidget* page, int id, int maxLength) {
    auto* field = new QLineEdit(page);
    field->setMaxLength(maxLength);
    ui::set_control_id(field, id);
    return field;
}

// The returned layout has no owner until the caller passes it to addLayout. The widgets already
// belong to the page, and the trailing stretch keeps them together at the left.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
    auto* line = new QHBoxLayout;
    for (QWidget* w : widgets) line->addWidget(w);
    line->addStretch(1);
    return line;
}

// A text of a dialog section, translated; the English text without a language file.
std::string translated(const std::string& section, std::string text) {
    // The text is a by-value copy, so Translate can change it in place and a section that is not
    // found leaves it as it came.
    shell::INIFile ini;
    if (ini.SetSection(section)) ini.Translate(text);
    return text;
}

}  // namespace

// ---- Control ----------------------------------------------------------

CDlgPrefControl::CDlgPrefControl(PrefsValues& values, QWidget* parent)
    : CPropertyPageBase(289, 0, parent), values_(values) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make<QLabel>(this, 1744, "Rapid moves"));
    layout->addWidget(make<QCheckBox>(this, 1314, "&Allow Feed Rate Override to affect Rapid Moves"));
    layout->addWidget(make<QCheckBox>(this, 1315, "Use &Safe Rapid Moves"));
    auto* explanation = make<QLabel>(this, 1750,
                                     "Retracts the Z axis first if the final position is higher, or plunges the Z "
                                     "axis last if the final position is lower.");
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    layout->addWidget(make<QLabel>(this, 1745, "Overrides"));
    layout->addWidget(make<QCheckBox>(this, 1324, "&Enable Software Feed Rate and Spindle Speed Overrides"));
    layout->addWidget(make<QLabel>(this, 1762, "The overrides setting is kept with the machine's settings."));
    layout->addStretch(1);
}

// The same calls serve loading and saving. The ids must be those given to the check boxes in the
// constructor.
void CDlgPrefControl::DoDataExchange(DataExchange& dx) {
    DDX_Check(dx, 1314, values_.rapidOverride);
    DDX_Check(dx, 1315, values_.safeRapid);
    DDX_Check(dx, 1324, values_.softOverrides);
}

// ---- Editor -----------------------------------------------------------

CDlgPrefEditor::CDlgPrefEditor(PrefsValues& values, QWidget* parent)
    : CPropertyPageBase(189, 0, parent), values_(values) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make<QLabel>(this, 1744, "AutoSave"));
    // Three characters leave room for 100, but also for 999 or -99, so the range is checked on
    // saving.
    layout->addLayout(row({make<QCheckBox>(this, 1142, "Save when &idle"), make<QLabel>(this, 1767, "E&very:"),
                           edit(this, 1134, 3), make<QLabel>(this, 1768, "minutes")}));
    // The box is made although it is hidden, because DoDataExchange still passes promptBeforeSave
    // through control 1143.
    auto* prompt = make<QCheckBox>(this, 1143, "&Prompt Before AutoSaving");
    prompt->hide();
    layout->addWidget(prompt);
    layout->addWidget(make<QPushButton>(this, 1221, "Set Directory for &Backups..."));
    layout->addWidget(make<QCheckBox>(this, 1144, "Save Before &Running"));
    layout->addWidget(make<QLabel>(this, 1745, "Files"));
    layout->addLayout(row({make<QLabel>(this, 1765, "&Extension:"), edit(this, 1135, kMaxExtension)}));
    layout->addLayout(row(
        {make<QLabel>(this, 1766, "&Directory:"), edit(this, 1136, kMaxFolder), make<QPushButton>(this, 1220, "...")}));
    layout->addWidget(make<QCheckBox>(this, 1232, "&Lock Files When Opened"));
    layout->addWidget(make<QLabel>(this, 1747, "Running"));
    layout->addWidget(make<QCheckBox>(this, 1316, "&Quick Run/Verify by Default"));
    layout->addWidget(make<QLabel>(this, 1750, "Runs or verifies without asking for the file or the start line."));
    layout->addWidget(make<QLabel>(this, 1748, "Display"));
    layout->addLayout(row({make<QCheckBox>(this, 1317, "Color Editor"), make<QPushButton>(this, 1394, "&Edit...")}));
    layout->addStretch(1);
}

void CDlgPrefEditor::DoDataExchange(DataExchange& dx) {
    AppPreferences& p = values_.editor;
    DDX_Check(dx, 1142, p.autoSave);
    DDX_Text(dx, 1134, p.autoSaveDelay);
    // The value has already been written to the shared copy when it is tested: 100 passes, 101 and
    // -1 do not. The test is skipped when the exchange has failed before, so the operator does not
    // get a second message for the same field.
    if (dx.saving && !dx.failed && (p.autoSaveDelay < 0 || p.autoSaveDelay > kMaxAutoSaveDelay)) {
        shell::message_box_tr("Please enter an integer between 0 and 100.", shell::MB_OK | shell::MB_ICONWARNING);
        // Fail receives the delay field as the control at fault. Returning here leaves the
        // settings below unsaved in this pass.
        return dx.Fail(ui::find_control(this, 1134));
    }
    DDX_Check(dx, 1143, p.promptBeforeSave);
    // Save Before Running changes only by clicking (the page's copy is inverted).
    if (!dx.saving) DDX_Check(dx, 1144, p.saveBeforeRun);
    DDX_Text(dx, 1135, p.defaultExt);
    DDX_Text(dx, 1136, p.defaultDir);
    DDX_Check(dx, 1232, p.lockFiles);
    DDX_Check(dx, 1316, p.quickRun);
    DDX_Check(dx, 1317, values_.colorEditor);
}

// EnableColorEdit reads the check box and not the stored value, so it has to run after the box has
// been given its state.
void CDlgPrefEditor::OnInitDialog() {
    CPropertyPageBase::OnInitDialog();
    EnableColorEdit();
}

// The colour button follows the box as it stands on the page, before anything is saved. Without
// the check box the button is disabled.
void CDlgPrefEditor::EnableColorEdit() {
    auto* colour = ui::find_control_as<QCheckBox>(this, 1317);
    if (QWidget* button = ui::find_control(this, 1394)) button->setEnabled(colour && colour->isChecked());
}

bool CDlgPrefEditor::OnControlCommand(int id, unsigned) {
    switch (id) {
    // DoDataExchange does not read this box back on saving, so the stored value has to change
    // here: 0 becomes 1, and a nonzero value becomes 0.
    case 1144: values_.editor.saveBeforeRun = values_.editor.saveBeforeRun ? 0 : 1; return true;
    case 1317: EnableColorEdit(); return true;
    case 1221: {
        // The browser works on a local copy, so the stored folder changes only when
        // browse_for_folder returns true.
        std::string folder = values_.editor.autoSaveDir;
        if (browse_for_folder(folder, this, "Backups")) values_.editor.autoSaveDir = folder;
        return true;
    }
    case 1220: {
        // Unlike the backup folder, this one goes only into the edit field, and DoDataExchange
        // stores it on saving. Browsing starts from the text in the field, which may hold typing
        // not yet saved.
        auto* field = ui::find_control_as<QLineEdit>(this, 1136);
        std::string folder = field ? ui::std_text(field->text()) : std::string();
        if (field && browse_for_folder(folder, this, "Directory")) field->setText(ui::qt_text(folder));
        return true;
    }
    case 1394: {
        CDlgNCCodeColors dialog(this);
        // The dialog edits its own set of colours; they replace the shared ones only when it is
        // accepted, so cancelling it loses nothing.
        dialog.colors = values_.colors;
        if (dialog.exec() == QDialog::Accepted) values_.colors = dialog.colors;
        return true;
    }
    default: return false;
    }
}

// ---- Security ---------------------------------------------------------

CDlgPrefSecurity::CDlgPrefSecurity(PrefsValues& values, std::function<bool()> askPassword, QWidget* parent)
    : CPropertyPageBase(190, 0, parent),
      values_(values),
      mode_(values.adminMode),
      askPassword_(std::move(askPassword)),
      list_(new QListWidget(this)),
      description_(make<QLabel>(this, 1236, "")),
      modeText_(make<QLabel>(this, IDC_PREF_MODE_TEXT, "")) {
    // ToggleCommand calls this without testing it, so it needs a working default from the start.
    showMessage = [](const std::string& text) { shell::show_message(text, shell::MB_OK | shell::MB_ICONWARNING); };
    ui::set_control_id(list_, IDC_PREF_COMMANDS);
    description_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make<QLabel>(this, 1238, "Commands allowed in User Mode:"));
    layout->addWidget(list_);
    layout->addWidget(make<QLabel>(this, 1237, "Command Description:"));
    layout->addWidget(description_);
    layout->addWidget(make<QLabel>(this, 1239, "Double-click a command to allow or refuse it."));
    layout->addWidget(modeText_);
    layout->addLayout(
        row({make<QPushButton>(this, 1226, "Change &Mode"), make<QPushButton>(this, 1223, "Change &Password")}));
    layout->addLayout(row({make<QLabel>(this, 1235, "Default Mode:"), make<QRadioButton>(this, 1221, "&User"),
                           make<QRadioButton>(this, 1222, "&Administrator")}));
    // A double-click acts on the current row, as the space key does, because ToggleCommand takes
    // the list's current item.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { ToggleCommand(); });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowDescription(); });
    // Lets eventFilter see the list's key presses before the list handles them.
    list_->installEventFilter(this);
}

void CDlgPrefSecurity::DoDataExchange(DataExchange& dx) {
    // One stored number feeds two radio buttons. With initialMode 0, user is 1 and admin 0; any
    // other value gives user 0 and admin 1. On saving only the Administrator button counts, so
    // initialMode becomes its state.
    int user = values_.editor.initialMode == 0 ? 1 : 0;
    int admin = 1 - user;
    DDX_Check(dx, 1221, user);
    DDX_Check(dx, 1222, admin);
    if (dx.saving) values_.editor.initialMode = admin;
}

void CDlgPrefSecurity::OnInitDialog() {
    CPropertyPageBase::OnInitDialog();
    FillList();
    ShowMode();
}

// Rows and table slots can differ, because slots with id 0 are skipped: with ids 5, 0, 7 the
// command in slot 2 lands on row 1. Each item therefore keeps its command id, and later steps find
// the slot again from that id.
void CDlgPrefSecurity::FillList() {
    list_->clear();
    const shell::CommandAccessTable& table = values_.access;
    for (int slot = 0; slot < table.GetCount(); ++slot) {
        const unsigned id = table.GetId(slot);
        if (id == 0) continue;
        auto* item = new QListWidgetItem(ui::qt_text(shell::get_command_name(id)), list_);
        item->setData(Qt::UserRole, id);
        PaintItem(list_->count() - 1);
    }
    // The explicit ShowDescription after this also covers an empty list, where no row becomes
    // current and the description has to be blank.
    if (list_->count() > 0) list_->setCurrentRow(0);
    ShowDescription();
}

void CDlgPrefSecurity::PaintItem(int row) {
    QListWidgetItem* item = list_->item(row);
    if (!item) return;
    const unsigned id = item->data(Qt::UserRole).toUInt();
    // An id that the table does not hold gives a negative slot and is shown as refused.
    const int slot = values_.access.Find(id);
    const bool allowed = slot >= 0 && values_.access.GetFlag(slot) != 0;
    // A box with a cross for an allowed command, grey text for a refused one.
    item->setCheckState(allowed ? Qt::Checked : Qt::Unchecked);
    // Without this a click on the box would flip the tick alone, past ToggleCommand and the access
    // table.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    item->setForeground(allowed ? list_->palette().text() : list_->palette().brush(QPalette::Disabled, QPalette::Text));
}

void CDlgPrefSecurity::ShowDescription() {
    QListWidgetItem* item = list_->currentItem();
    description_->setText(item ? ui::qt_text(translated("DlgPrefSecurity", shell::get_command_description(
                                                                               item->data(Qt::UserRole).toUInt())))
                               : QString());
}

void CDlgPrefSecurity::ShowMode() {
    // Brings the page in line with mode_, both at the start and after a change of mode.
    const int admin = mode_.Mode();
    modeText_->setText(ui::qt_text(
        translated("DlgPrefSecurity", shell::load_res_string_raw(admin ? kStringModeAdmin : kStringModeUser))));
    // Change Mode, 1226, is left out on purpose: disabled in user mode, it could not be used to
    // return to administrator mode.
    for (int id : {1221, 1222, 1223, 1239})
        if (QWidget* control = ui::find_control(this, id)) control->setEnabled(admin != 0);
    // The mode is not part of DoDataExchange, so the shared copy is brought up to date here.
    values_.adminMode = admin;
}

void CDlgPrefSecurity::ToggleCommand() {
    QListWidgetItem* item = list_->currentItem();
    if (!item) return;
    // mode_ decides and, on Toggled, the table has the new flag, so only the row's look needs
    // refreshing. The other two outcomes just tell the operator and repaint nothing.
    switch (mode_.ToggleCommand(values_.access, item->data(Qt::UserRole).toUInt())) {
    case SecurityPageMode::Toggle::Toggled: PaintItem(list_->row(item)); break;
    case SecurityPageMode::Toggle::ShowRefusal: showMessage(shell::load_res_string(kStringUserModeRefusal)); break;
    case SecurityPageMode::Toggle::Beep: QApplication::beep(); break;
    }
}

void CDlgPrefSecurity::ChangeMode() {
    // When mode_ reports no change, the controls and the stored mode stay as they are.
    if (mode_.ChangeMode(askPassword_)) ShowMode();
}

bool CDlgPrefSecurity::OnControlCommand(int id, unsigned) {
    if (id == 1226) {
        ChangeMode();
        return true;
    }
    if (id == 1223) {
        // The callback is optional; the button counts as handled even when none is set.
        if (changePassword) changePassword();
        return true;
    }
    return false;
}

// Returning true for the space key stops the event, so the list does not also act on it. Other
// events go on to the base class.
bool CDlgPrefSecurity::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        ToggleCommand();
        return true;
    }
    return CPropertyPageBase::eventFilter(watched, event);
}

// ---- Log Files --------------------------------------------------------

CPropLogs::CPropLogs(PrefsValues& values, QWidget* parent)
    : CPropertyPageBase(830, 0, parent),
      values_(values),
      list_(new QListWidget(this)),
      description_(make<QLabel>(this, 1236, "")) {
    ui::set_control_id(list_, IDC_PREF_LOG_LIST);
    description_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make<QLabel>(this, 1744, "Log levels:"));
    layout->addWidget(list_);
    layout->addWidget(description_);
    layout->addWidget(make<QLabel>(this, 1745, "Show the levels that go to:"));
    auto* fault = make<QRadioButton>(this, IDC_PREF_FAULT_RADIO, "Log To Fault File");
    // Must agree with the ShowMask(kFaultMask) call that ends the constructor, or the radio would
    // name the wrong mask.
    fault->setChecked(true);
    layout->addLayout(row({fault, make<QRadioButton>(this, IDC_PREF_LOG_RADIO, "Log To Log File")}));
    // Row i stays entry i of kLogLevelEntries, since the list is not sorted. ShowMask, StoreMask
    // and ShowDescription index by row and depend on it.
    for (int i = 0; i < kLogLevelCount; ++i) {
        const char* text = kLogLevelEntries[static_cast<size_t>(i)].text;
        auto* item = new QListWidgetItem(ui::qt_text(translated("DlgPrefLogs", log_level_name(text))), list_);
        item->setData(Qt::UserRole, i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowDescription(); });
    // Comes after the loop because ShowMask uses list_->item(i) without a null test.
    ShowMask(kFaultMask);
}

void CPropLogs::OnInitDialog() {
    CPropertyPageBase::OnInitDialog();
    ShowDescription();
}

void CPropLogs::ShowMask(Which which) {
    const LogTicks ticks = log_ticks_from_mask(which == kFaultMask ? values_.faultMask : values_.logMask);
    for (int i = 0; i < kLogLevelCount; ++i)
        list_->item(i)->setCheckState(ticks[static_cast<size_t>(i)] ? Qt::Checked : Qt::Unchecked);
    shown_ = which;
}

void CPropLogs::StoreMask(Which which) {
    LogTicks ticks{};
    for (int i = 0; i < kLogLevelCount; ++i)
        ticks[static_cast<size_t>(i)] = list_->item(i)->checkState() == Qt::Checked;
    (which == kFaultMask ? values_.faultMask : values_.logMask) = log_mask_from_ticks(ticks);
}

void CPropLogs::SwitchTo(Which which) {
    // Choosing the radio that is already active leaves the ticks in the list as edited; they are
    // stored at the next switch or at OK.
    if (which == shown_) return;
    // Storing must come first, because both masks share one set of ticks. Going from fault to log
    // writes faultMask, then loads logMask over the same rows.
    StoreMask(shown_);
    ShowMask(which);
}

bool CPropLogs::OnControlCommand(int id, unsigned) {
    if (id == IDC_PREF_FAULT_RADIO || id == IDC_PREF_LOG_RADIO) {
        SwitchTo(id == IDC_PREF_FAULT_RADIO ? kFaultMask : kLogMask);
        return true;
    }
    return false;
}

void CPropLogs::ShowDescription() {
    // The row is -1 while nothing is current; the test keeps that from being used as an index.
    const int row = list_->currentRow();
    description_->setText(
        row < 0 ? QString()
                : ui::qt_text(translated("DlgPrefLogs",
                                         log_level_description(kLogLevelEntries[static_cast<size_t>(row)].text))));
}

// ---- Misc. ------------------------------------------------------------

CPrefOther::CPrefOther(PrefsValues& values, QWidget* parent) : CPropertyPageBase(1556, 0, parent), values_(values) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make<QLabel>(this, 1744, "Commands"));
    layout->addWidget(make<QCheckBox>(this, 1343, "Confirm 'Zero Position' command"));
    layout->addStretch(1);
}
