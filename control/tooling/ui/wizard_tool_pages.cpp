/*
 * Supplies the wizard's pages and the route between them. Pages 1 to 6 set the reference height
 * once; select, insert, move and complete then form a pass that is added again under new ids for a
 * further tool. In a pass the select page saves the old height, the insert page sets it to 0, and
 * the move page stores the measured one, so these steps depend on their order. Pages that change a
 * tool start an MDI line and poll the host until it ends, with Next, Back and Cancel locked
 * meanwhile.
 */
#include "control/tooling/ui/wizard_tool_pages.h"

#include <QApplication>
#include <QBasicTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <cmath>

#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/exec/tool_change_words.h"
#include "control/panels/dialogs/dialog_translation.h"
#include "control/services/common/message_box.h"
#include "platform/log/safe_format.h"
#include "control/tooling/tool_library.h"
#include "control/tooling/ui/list_tools.h"
#include "control/tooling/ui/tool_dialog_texts.h"
#include "control/tooling/ui/wizard_tool.h"
#include "ui/controls/control_id.h"

namespace {

constexpr int kInsertButton = 1242, kRemoveButton = 1277, kLengthLabel = 1273, kLengthEdit = 1272;
constexpr int kRunPollMs = 500;     // timer 1329
constexpr int kJogActivateMs = 50;  // timer 258

// The page's texts get ids of their own, so the page's language-file
// section can translate them.
int next_text_id(QWidget* page) {
    constexpr int kFirstTextId = 1800;
    // The counter is kept on the page as a property, so numbering starts at 1800 on each page and
    // follows the order in which texts are created. Adding or moving a text shifts the ids after
    // it, and the page's language-file section must follow.
    const int id = page->property("nextTextId").isValid() ? page->property("nextTextId").toInt() : kFirstTextId;
    page->setProperty("nextTextId", id + 1);
    return id;
}

void translate_page(QWidget* page, const char* section) {
    // Finds the children that exist now, at any depth, so it has to run after the page's
    // constructor has built its widgets. Those without an id are left untranslated.
    std::vector<int> ids;
    for (QWidget* child : page->findChildren<QWidget*>()) {
        const int id = ui::control_id(child);
        // The length fields of the last page are filled in later.
        if (id != ui::kNoControlId && id != kLengthLabel && id != kLengthEdit) ids.push_back(id);
    }
    translate_dialog(page, section, ids);
}

QLabel* text(QWidget* page, QVBoxLayout* layout, const char* words) {
    auto* label = new QLabel(words, page);
    ui::set_control_id(label, next_text_id(page));
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
}

QRadioButton* radio(QWidget* page, QVBoxLayout* layout, const char* words, bool checked) {
    auto* button = new QRadioButton(words, page);
    ui::set_control_id(button, next_text_id(page));
    button->setChecked(checked);
    layout->addWidget(button);
    return button;
}

// Pages 1 and 2: two choices, the first one the default.
class ChoicePage : public CWizToolPage {
public:
    ChoicePage(CWizardTool* sheet, const char* caption, const char* intro, const char* first, const char* second)
        : CWizToolPage(sheet, caption) {
        auto* layout = new QVBoxLayout(this);
        text(this, layout, intro);
        // Radio buttons with the same parent exclude each other, so just one of the two is checked
        // and First() alone tells the choice.
        first_ = radio(this, layout, first, true);
        second_ = radio(this, layout, second, false);
        layout->addStretch(1);
    }
    bool First() const { return first_->isChecked(); }
    QRadioButton* FirstButton() const { return first_; }
    QRadioButton* SecondButton() const { return second_; }

protected:
    QRadioButton* first_;
    QRadioButton* second_;
};

class WelcomePage : public ChoicePage {
public:
    explicit WelcomePage(CWizardTool* sheet)
        : ChoicePage(sheet, "Welcome to the Tool Setup Wizard",
                     "This wizard sets the length offsets of your tools. Tool lengths are measured from the tip of "
                     "the reference tool.",
                     "&I need to define a reference height", "I've already defined a &reference height") {}
    bool validatePage() override {
        sheet_->SetFlags(WTF_DEFINE_REFERENCE, First());
        return true;
    }
    // The wizard may ask for the next page many times, also while the operator is still choosing.
    // This only reads the button; the flag is set in validatePage, when Next is pressed.
    int nextId() const override { return First() ? CWizardTool::kReferenceOptions : CWizardTool::kSelectTool; }
};

class ReferenceOptionsPage : public ChoicePage {
public:
    explicit ReferenceOptionsPage(CWizardTool* sheet)
        : ChoicePage(sheet, "Reference Tool Options", "The reference height is defined with the reference tool.",
                     "&I need to insert the reference tool", "The &reference tool is already inserted") {}
    bool validatePage() override {
        // Negated, because the first choice is the one that still needs an insertion.
        sheet_->SetFlags(WTF_REFERENCE_PREINSERTED, !First());
        return true;
    }
    // Skips only page 3. The pages after it follow in id order, so the removal page comes in both
    // cases.
    int nextId() const override { return First() ? CWizardTool::kInsertReference : CWizardTool::kMoveReference; }
};

// Pages 3, 5 and 8: a button runs a tool change; the page polls the run
// until it ends.
class ToolChangePage : public CWizToolPage {
public:
    ToolChangePage(CWizardTool* sheet, const char* caption, const char* intro, const char* buttonText, int buttonId)
        : CWizToolPage(sheet, caption) {
        auto* layout = new QVBoxLayout(this);
        text(this, layout, intro);
        button_ = new QPushButton(buttonText, this);
        ui::set_control_id(button_, buttonId);
        layout->addWidget(button_);
        layout->addStretch(1);
        connect(button_, &QPushButton::clicked, this, [this] { Start(); });
    }
    // Next is locked at each entry, also when coming Back, so the tool change has to be run again
    // before the page can be passed.
    void Enter() override {
        SetNextAllowed(false);
        sheet_->AllowBack(true);
        button_->setEnabled(true);
    }
    // Ends only the polling; a line that still runs is not stopped here.
    void Leave() override { timer_.stop(); }
    // Tells whether this page is waiting for its line, not whether the machine is moving.
    bool Running() const { return timer_.isActive(); }
    QPushButton* Button() const { return button_; }
    // One tick of the run poll (also called by tests).
    void Poll() {
        // A tick that comes after Leave, or a direct call without a start, does nothing. The first
        // look comes 500 ms after Start, so a shorter run is seen as ended then.
        if (!timer_.isActive() || sheet_->Host().running()) return;
        timer_.stop();
        const bool ended = RunEndedWell();
        // Next and the button are opposites: a good end opens Next and locks the button, a bad one
        // leaves the button as the only way forward apart from Back and Cancel.
        SetNextAllowed(ended);
        button_->setEnabled(!ended);  // the operator may try again
        sheet_->AllowBack(true);
        sheet_->AllowCancel(true);
        // Jogging or messages may have put the main window in front; this calls the operator back
        // to the wizard.
        sheet_->activateWindow();
    }

protected:
    virtual std::string Line() const = 0;
    virtual std::string Status() const = 0;
    virtual bool RunEndedWell() const { return true; }

    void Start() {
        ToolWizardHost& host = sheet_->Host();
        // The readiness check shows messages, so it is asked only when a changer is active.
        // Nothing has been locked yet, and the page stays as it was.
        if (host.changerActive() && !host.changerReady()) return;  // the check has told why
        SetNextAllowed(false);
        sheet_->AllowBack(false);
        // Also stops Escape and the window's close, since reject() looks at whether this button is
        // enabled. Poll unlocks it again.
        sheet_->AllowCancel(false);
        button_->setEnabled(false);
        timer_.start(kRunPollMs, this);
        if (host.statusText) host.statusText(Status());
        // Does not wait for the run, so the window stays alive and the timer finds the end.
        host.runLines({Line()});
    }
    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() == timer_.timerId()) Poll();
    }

    QPushButton* button_;
    QBasicTimer timer_;
};

class InsertReferencePage : public ToolChangePage {
public:
    explicit InsertReferencePage(CWizardTool* sheet)
        : ToolChangePage(sheet, "Insert Reference Tool", "Insert the reference tool into the spindle.",
                         "&Insert Reference Tool", kInsertButton) {}
    bool validatePage() override {
        ToolWizardHost& host = sheet_->Host();
        // Without an active changer there is no collet to ask about, so the tool is taken as held.
        const int collet = host.changerActive() ? host.colletState() : COLLET_HOLDING;
        if (collet == COLLET_HOLDING || collet == COLLET_NO_SENSOR) return true;
        tool_message(IDS_INSERT_A_TOOL, shell::MB_OK | shell::MB_ICONWARNING);
        SetNextAllowed(false);
        // A good run has locked the button in Poll; it must be opened again, or the operator could
        // not repeat the insertion.
        button_->setEnabled(true);
        return false;
    }

protected:
    // Tool number 0 stands for the reference tool. The removal page sends the same number, and
    // only the Q word tells the two apart.
    std::string Line() const override { return wizard_tool_change_line(0, kQInsertReferenceTool); }
    std::string Status() const override { return tool_dialog_text(IDS_INSERTING_REFERENCE); }
};

class RemoveReferencePage : public ToolChangePage {
public:
    explicit RemoveReferencePage(CWizardTool* sheet)
        : ToolChangePage(sheet, "Remove Reference Tool", "Remove the reference tool from the spindle.",
                         "&Remove Reference Tool", kRemoveButton) {}

protected:
    std::string Line() const override { return wizard_tool_change_line(0, kQRemoveReferenceTool); }
    std::string Status() const override { return tool_dialog_text(IDS_REMOVING_REFERENCE); }
};

class InsertToolPage : public ToolChangePage {
public:
    explicit InsertToolPage(CWizardTool* sheet)
        : ToolChangePage(sheet, "Insert Tool to Set Up", "Insert the tool to set up into the spindle.", "&Insert Tool",
                         kInsertButton) {}
    void Enter() override {
        // The base comes first to lock Next and open the button. Setting the height to 0 loses
        // nothing: the select page has saved the old one and raised the restore flag, so Cancel or
        // another choice puts it back.
        ToolChangePage::Enter();
        // The Z reading of the next page must not carry the old length.
        sheet_->SetToolHeight(sheet_->GetTool(), 0.0);
    }

protected:
    std::string Line() const override { return wizard_tool_change_line(sheet_->GetTool(), kQInsertReferenceTool); }
    std::string Status() const override {
        return platform::format_message(tool_dialog_text(IDS_INSERTING_TOOL), {std::to_string(sheet_->GetTool())});
    }
    bool RunEndedWell() const override {
        ToolWizardHost& host = sheet_->Host();
        // Only an automatic changer is checked. If tool 5 was asked for and the current tool is
        // still 3, the run counts as failed: Next stays locked and the button opens for another
        // try.
        return !host.changerAutomatic() || host.currentTool() == sheet_->GetTool();
    }
};

// Pages 4 and 9: the operator jogs with the jog bar floating beside the wizard.
class JogPage : public CWizToolPage {
public:
    JogPage(CWizardTool* sheet, const char* caption, const char* intro) : CWizToolPage(sheet, caption) {
        auto* layout = new QVBoxLayout(this);
        text(this, layout, intro);
        layout->addStretch(1);
    }
    void Enter() override {
        SetNextAllowed(true);
        sheet_->AllowBack(true);
        if (sheet_->Host().jogPanel) sheet_->Host().jogPanel(sheet_, true);
        // Pairs the two calls of jogPanel. Leave may be called again while the wizard closes, and
        // the jog bar must be put back only once.
        entered_ = true;
    }
    void Leave() override {
        if (!entered_) return;
        entered_ = false;
        if (sheet_->Host().jogPanel) sheet_->Host().jogPanel(sheet_, false);
    }

private:
    bool entered_ = false;
};

class MoveReferencePage : public JogPage {
public:
    explicit MoveReferencePage(CWizardTool* sheet)
        : JogPage(sheet, "Move Reference Tool to Reference Height",
                  "Jog the reference tool down until its tip touches the reference surface, then press Next.") {}
    bool validatePage() override {
        ToolWizardHost& host = sheet_->Host();
        // The result decides only the beep; the wizard goes on either way. The zero set here is
        // what the later Z readings are measured from.
        if (host.zeroPositions && host.zeroPositions()) QApplication::beep();
        return true;
    }
};

class MoveToolPage : public JogPage {
public:
    explicit MoveToolPage(CWizardTool* sheet)
        : JogPage(sheet, "Move to Reference Height",
                  "Jog the tool down until its tip touches the reference surface, then press Next.") {}
    bool validatePage() override {
        ToolWizardHost& host = sheet_->Host();
        const int tool = sheet_->GetTool();
        // The insert page has set the length to 0, so the height is normally the Z reading itself:
        // 0 + 2.375 gives 2.375. The sum is signed, and a tool shorter than the reference may give
        // a negative height.
        const double h = host.toolLength(tool) + host.zReading();
        // Asks beyond 4 inches in either direction; exactly 4 passes. No is the default answer and
        // keeps the page open with nothing stored. The limit is in inches, and only the text is
        // converted: 5 inches is shown as 127 in metric.
        if (std::fabs(h) > CWizardTool::kHeightToConfirm) {
            char value[64];
            std::snprintf(value, sizeof value, "%g", host.metric() ? h * 25.4 : h);
            const std::string ask = platform::format_message(tool_dialog_text(IDS_TOOL_HEIGHT_ASK), {value});
            if (shell::show_message(ask, shell::MB_YESNO | shell::MB_ICONQUESTION | shell::MB_DEFBUTTON2) !=
                shell::IDYES)
                return false;
        }
        sheet_->SetToolHeight(tool, h);
        // From here the new height is the valid one. Were the flag left set, the next SetTool or
        // Close would write the saved height over it.
        sheet_->SetFlags(WTF_RESTORE_HEIGHT, false);
        // Makes Close save the library or ask about it.
        sheet_->SetFlags(WTF_LIBRARY_CHANGED, true);
        return true;
    }
};

class ReferenceSetPage : public CWizToolPage {
public:
    explicit ReferenceSetPage(CWizardTool* sheet) : CWizToolPage(sheet, "Reference Height Set") {
        auto* layout = new QVBoxLayout(this);
        text(this, layout, "The reference height is set. Next, choose the tool to set up.");
        layout->addStretch(1);
    }
    void Enter() override { sheet_->AllowBack(true); }
};

class SelectToolPage : public CWizToolPage {
public:
    explicit SelectToolPage(CWizardTool* sheet) : CWizToolPage(sheet, "Select Tool to Set Up") {
        auto* layout = new QVBoxLayout(this);
        text(this, layout, "Select the tool to set up:");
        list_ = new CListTools(this);
        list_->SetEntryHeight(80);
        layout->addWidget(list_, 1);
    }
    void Enter() override {
        // Restores a height still pending before the list is filled, so a tool abandoned halfway
        // shows its old height again. After a finished measurement the flag is clear and the new
        // height stays.
        sheet_->SetTool(0);
        list_->SetReferenceHeight(sheet_->Library().GetDrawingHeight());
        list_->FillTools(&sheet_->Library(), CListTools::kDefinedOnly | CListTools::kNoReference);
        list_->setCurrentRow(0);
        sheet_->AllowBack(true);
        // With an empty list no row can be chosen, so Next stays locked.
        SetNextAllowed(list_->count() > 0);
    }
    bool validatePage() override {
        const int tool = list_->ToolIndex(list_->currentRow());
        // No valid tool under the selected row: the page stays and nothing changes.
        if (tool <= 0) return false;
        // Must come before the next two lines. SetTool may still have to put back the former
        // tool's height from the saved value, and a flag raised earlier would be used up at once,
        // on that former tool.
        sheet_->SetTool(tool);
        sheet_->SetSavedHeight(sheet_->Host().toolLength(tool));
        sheet_->SetFlags(WTF_RESTORE_HEIGHT, true);
        return true;
    }

private:
    CListTools* list_;
};

class CompletePage : public CWizToolPage {
public:
    CompletePage(CWizardTool* sheet, int pass) : CWizToolPage(sheet, "Setup Complete"), pass_(pass) {
        auto* layout = new QVBoxLayout(this);
        label_ = new QLabel(this);
        ui::set_control_id(label_, kLengthLabel);
        layout->addWidget(label_);
        length_ = new QLabel(this);
        ui::set_control_id(length_, kLengthEdit);
        layout->addWidget(length_);
        more_ = radio(this, layout, "I want to set &more tool heights", false);
        done_ = radio(this, layout, "I'm &done setting up tools, for now", true);
        layout->addStretch(1);
        // The choice changes nextId(), and with it whether this is the last page. The signal makes
        // the wizard look again and switch between Next and Finish.
        for (QRadioButton* r : {more_, done_})
            connect(r, &QRadioButton::toggled, this, [this] { emit completeChanged(); });
    }
    void Enter() override {
        // The next pass is added on entry, not on the choice, because nextId() must name a page
        // that exists as soon as "more" is checked. The test keeps a second visit from adding it
        // twice. From page 10 of pass 0 the next select page has id 7 + 4 = 11.
        if (!sheet_->page(CWizardTool::PassPageId(CWizardTool::kSelectTool, pass_ + 1)))
            add_tool_wizard_pass(sheet_, pass_ + 1);
        const int tool = sheet_->GetTool();
        label_->setText(QString::fromStdString(
            platform::format_message(tool_dialog_text(IDS_TOOL_OFFSET_SET), {std::to_string(tool)})));
        ToolWizardHost& host = sheet_->Host();
        length_->setText(QString::fromStdString(wizard_length_text(host.toolLength(tool), host.metric())));
        sheet_->AllowBack(true);
    }
    int nextId() const override {
        // -1 makes this the final page. Without this override the wizard would go on to the next
        // higher id, which Enter has just added.
        return more_->isChecked() ? CWizardTool::PassPageId(CWizardTool::kSelectTool, pass_ + 1) : -1;
    }
    bool validatePage() override {
        if (more_->isChecked()) sheet_->SetFlags(WTF_MORE_TOOLS, true);
        return true;
    }
    // Back to page 9: the tool is measured again from height 0.
    void cleanupPage() override {
        // Once closing has begun the heights are settled and must not be set to 0 any more.
        if (sheet_->Closing()) return;
        sheet_->SetToolHeight(sheet_->GetTool(), 0.0);
        // The saved height is still the one from the select page, so giving up now brings back the
        // length from before this pass.
        sheet_->SetFlags(WTF_RESTORE_HEIGHT, true);
    }
    QString LengthText() const { return length_->text(); }

private:
    int pass_;
    QLabel* label_;
    QLabel* length_;
    QRadioButton* more_;
    QRadioButton* done_;
};

}  // namespace

namespace {

void add_page(CWizardTool* sheet, int id, QWizardPage* page, const char* section) {
    // Before the page is handed to the wizard, which then owns it.
    translate_page(page, section);
    sheet->setPage(id, page);
}

}  // namespace

void add_tool_wizard_pages(CWizardTool* sheet) {
    add_page(sheet, CWizardTool::kWelcome, new WelcomePage(sheet), "DlgWizTool1");
    add_page(sheet, CWizardTool::kReferenceOptions, new ReferenceOptionsPage(sheet), "DlgWizTool2");
    add_page(sheet, CWizardTool::kInsertReference, new InsertReferencePage(sheet), "DlgWizTool3");
    add_page(sheet, CWizardTool::kMoveReference, new MoveReferencePage(sheet), "DlgWizTool4");
    // Takes "4b", so from here on the section numbers are one behind the page numbers: page 6 uses
    // section 5, page 7 section 6.
    add_page(sheet, CWizardTool::kRemoveReference, new RemoveReferencePage(sheet), "DlgWizTool4b");
    add_page(sheet, CWizardTool::kReferenceSet, new ReferenceSetPage(sheet), "DlgWizTool5");
    add_tool_wizard_pass(sheet, 0);
}

// Called with 0 at construction and then by each complete page for the pass after its own. Pass 2
// gets ids 15 to 18. The sections are the same in each pass, which works because the text ids
// start afresh on every page.
void add_tool_wizard_pass(CWizardTool* sheet, int pass) {
    add_page(sheet, CWizardTool::PassPageId(CWizardTool::kSelectTool, pass), new SelectToolPage(sheet), "DlgWizTool6");
    add_page(sheet, CWizardTool::PassPageId(CWizardTool::kInsertTool, pass), new InsertToolPage(sheet), "DlgWizTool7");
    add_page(sheet, CWizardTool::PassPageId(CWizardTool::kMoveTool, pass), new MoveToolPage(sheet), "DlgWizTool8");
    add_page(sheet, CWizardTool::PassPageId(CWizardTool::kComplete, pass), new CompletePage(sheet, pass),
             "DlgWizTool9");
}
