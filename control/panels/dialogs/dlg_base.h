#pragma once
// The base of the control program's dialogs: a QDialog whose numeric edit
// fields are managed by its CSmartEditSite.
//
// A derived dialog builds its controls in its constructor, gives them their
// control ids (ui::set_control_id) and adds its managed fields. When it is
// first shown, OnInitDialog connects the controls, loads the members into
// them (DoDataExchange) and translates the dialog. Buttons with ids report
// clicks to OnCommand like edits report their notifications; OK (1) saves
// the members and closes, Cancel (2) closes, Help (1280) opens the dialog's
// help topic.

#include <QDialog>
#include <string>
#include <vector>

#include "control/panels/fields/smart_edit_site.h"

class DialogCore;

ControlContext* ctl_get_context();

class CDlgBase : public QDialog, public CSmartEditSite {
    Q_OBJECT
public:
    explicit CDlgBase(int templateId, QWidget* parent = nullptr, ControlContext* context = ctl_get_context());
    ~CDlgBase() override;

    int TemplateId() const { return templateId_; }
    // Members to controls (false) or back (true); false when a control refused.
    bool UpdateData(bool save);
    // The edit notifications go to the site first, then the dialog's own
    // handling (OnControlCommand), whose result is returned.
    virtual int OnCommand(ui::WParam command, ui::LParam param);
    // The help topic number the Help button asks for (0 = none).
    void SetHelpTopic(int topic) { helpTopic_ = topic; }
    int HelpTopic() const { return helpTopic_; }

public slots:
    void accept() override;

protected:
    virtual void DoDataExchange(DataExchange& dx);
    virtual void OnInitDialog();
    // A command of control `id` with `notification`; true when handled.
    virtual bool OnControlCommand(int id, unsigned notification);
    // The language-file section and the controls translated from it.
    virtual std::string DialogSection() const { return {}; }
    virtual std::vector<int> TranslatedControls() const { return {}; }

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int templateId_;
    int helpTopic_ = 0;
    DialogCore* core_ = nullptr;  // set once built; events may come before
};
