#pragma once
// The run start dialog: which open program runs (or is verified) and from
// which line, with the run and verify settings at hand. While it is open it
// polls the machine every 100 ms; the machine's start input (input 32)
// going on confirms it as OK does.

#include <QPointer>
#include <cstdint>
#include <string>
#include <vector>

#include "control/panels/dialogs/dlg_base.h"

class QComboBox;
class RunDocument;
namespace shell {
class CommandAccessTable;
}

// An open program as the list shows it.
struct RunStartEntry {
    RunDocument* document = nullptr;
    std::string name;  // the document's path name
};

class CDlgRunStart : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 156;
    static constexpr int kProgramListId = 1088;
    static constexpr int kRunSettingsId = 1090;
    static constexpr int kStartLineId = 1091;
    static constexpr int kVerifySettingsId = 1092;
    static constexpr int kProgramLabelId = 1677;
    static constexpr int kStartLineLabelId = 1678;
    static constexpr int kTimerEventId = 20771;
    static constexpr int kTimerPeriodMs = 100;
    static constexpr int kStartInput = 32;
    static constexpr unsigned kVerifySettingsCommand = 32816;

    CDlgRunStart(RunDocument* document, int32_t startLine, int verify, QWidget* parent = nullptr,
                 ControlContext* context = ctl_get_context());
    ~CDlgRunStart() override;

    // Set before the dialog is shown: the open programs in their order, the
    // table that decides whether the settings buttons may be used (null:
    // every command allowed) and the window that gets the Verify Settings
    // command.
    void SetDocuments(std::vector<RunStartEntry> documents) { documents_ = std::move(documents); }
    void SetAccessTable(const shell::CommandAccessTable* table) { access_ = table; }
    void SetMainWindow(QObject* window) { mainWindow_ = window; }

    // After OK: the chosen program and the start line (1-based).
    RunDocument* Document() const { return document_; }
    int32_t StartLine() const { return startLine_; }
    int Verify() const { return verify_; }
    // The polling timer's id, 0 while none runs.
    int TimerId() const { return timerId_; }

public slots:
    void accept() override;

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;
    std::string DialogSection() const override { return "DlgRunStart"; }
    std::vector<int> TranslatedControls() const override;
    void timerEvent(QTimerEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FillProgramList();
    void EnableSettingsButtons();
    void CentreOverParent();
    void StopTimer();
    void PollStartInput();

    RunDocument* document_;
    int32_t startLine_;
    int verify_;
    std::vector<RunStartEntry> documents_;
    const shell::CommandAccessTable* access_ = nullptr;
    QPointer<QObject> mainWindow_;
    QComboBox* list_ = nullptr;
    int timerId_ = 0;
    bool startInputWasOn_ = false;
};
