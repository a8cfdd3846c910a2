#pragma once
// The tool set-up wizard: a reference height is set with the reference
// tool, then each tool is inserted, jogged to that height and its length
// taken from the Z reading. Modeless; the main window stays usable for
// jogging while it is open.

#include <QWizard>
#include <QWizardPage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CToolLibrary;
class CListTools;
class QLabel;
class QPushButton;
class QRadioButton;

// Flags of one run of the wizard.
enum WizardToolFlags : unsigned {
    WTF_DEFINE_REFERENCE = 1,
    WTF_RESTORE_HEIGHT = 4,
    WTF_LIBRARY_CHANGED = 8,
    WTF_FINISHED = 16,
    WTF_REFERENCE_PREINSERTED = 32,
    WTF_MORE_TOOLS = 64,
};

// What the wizard needs of the machine and the main window.
struct ToolWizardHost {
    std::function<bool()> running;                                  // a program (the MDI lines) runs
    std::function<void(const std::vector<std::string>&)> runLines;  // started, not awaited
    std::function<bool()> changerActive;
    std::function<bool()> changerReady;  // the changer's own check, with its messages
    std::function<bool()> changerAutomatic;
    std::function<int()> colletState;
    std::function<int()> currentTool;
    std::function<double(int tool)> toolLength;
    std::function<double()> zReading;  // Z machine reading, positions updated first
    std::function<bool()> zeroPositions;
    std::function<void()> refreshToolOffset;
    std::function<void(const std::string&)> statusText;
    std::function<bool()> metric;
    // Pages 4 and 9: true on entry (show and float the jog bar beside the
    // wizard, activate jogging), false on leaving (put it back).
    std::function<void(QWidget* wizard, bool entering)> jogPanel;
    std::function<void(bool)> wizardOpen;
};

class CWizardTool;

// A page of the wizard: entered and left in either direction.
class CWizToolPage : public QWizardPage {
    Q_OBJECT
public:
    CWizToolPage(CWizardTool* sheet, const char* caption);
    virtual void Enter() {}
    virtual void Leave() {}
    bool isComplete() const override { return nextAllowed_; }
    void SetNextAllowed(bool allowed);

protected:
    CWizardTool* sheet_;
    bool nextAllowed_ = true;
};

class CWizardTool : public QWizard {
    Q_OBJECT
public:
    enum Page : int {
        kWelcome = 1,
        kReferenceOptions,
        kInsertReference,
        kMoveReference,
        kRemoveReference,
        kReferenceSet,
        kSelectTool,
        kInsertTool,
        kMoveTool,
        kComplete,
    };
    static constexpr double kHeightToConfirm = 4.0;  // inches

    CWizardTool(std::shared_ptr<CToolLibrary> library, std::string libraryPath, ToolWizardHost host,
                QWidget* parent = nullptr);
    ~CWizardTool() override;

    int GetTool() const { return tool_; }
    // Puts back a pending previous height, then takes `tool` as the one set up.
    void SetTool(int tool);
    unsigned TestFlags(unsigned bits) const { return flags_ & bits; }
    unsigned SetFlags(unsigned bits, bool on);
    void SetSavedHeight(double height) { savedHeight_ = height; }
    double SavedHeight() const { return savedHeight_; }
    CToolLibrary& Library() { return *library_; }
    ToolWizardHost& Host() { return host_; }
    void SetToolHeight(int tool, double height);
    // The Back and Cancel buttons as the run of an MDI line allows them.
    void AllowBack(bool allowed);
    void AllowCancel(bool allowed);
    // The tool list of the page shown (null on other pages).
    CListTools* ToolList() const;
    bool Closing() const { return closed_; }
    // Pages 7 to 10 come again for every further tool (a wizard never shows
    // one page twice in its history): the page number (1..10) of a page id,
    // and the id of page `step` in pass `pass`.
    static int Step(int id) { return id <= kReferenceSet ? id : kSelectTool + (id - kSelectTool) % kPassPages; }
    static int PassPageId(int step, int pass) { return step + pass * kPassPages; }
    static int Pass(int id) { return id <= kReferenceSet ? 0 : (id - kSelectTool) / kPassPages; }
    int CurrentStep() const { return Step(currentId()); }
    static constexpr int kPassPages = 4;

public slots:
    void accept() override;  // Finish
    void reject() override;  // Cancel

private:
    void OnPageChanged(int id);
    void Close();

    std::shared_ptr<CToolLibrary> library_;
    std::string libraryPath_;
    ToolWizardHost host_;
    int tool_ = 0;
    unsigned flags_ = 0;
    double savedHeight_ = 0;
    int shownPage_ = -1;
    bool closed_ = false;
};

// "0.125" for 0.12500: the length with 4 decimals (millimetres) or 5
// (inches), without trailing zeros or a bare decimal point.
std::string wizard_length_text(double inches, bool metric);

// The main lines of an MDI tool change with the reference-tool Q words.
std::string wizard_tool_change_line(int tool, int q);
