#pragma once
// The base of property pages (the pages of a settings sheet): a page whose
// numeric edit fields are managed by its CSmartEditSite, like CDlgBase.
//
// The sheet shows the caption as the page's tab title, calls OnKillActive
// when the operator leaves the page or presses OK (a refused entry keeps the
// page) and OnOK when the sheet is accepted.

#include <QWidget>
#include <string>
#include <vector>

#include "control/panels/fields/smart_edit_site.h"

class DialogCore;

ControlContext* ctl_get_context();

class CPropertyPageBase : public QWidget, public CSmartEditSite {
    Q_OBJECT
public:
    // `captionId` names the tab title in the string table (0: none).
    CPropertyPageBase(int templateId, unsigned captionId, QWidget* parent = nullptr,
                      ControlContext* context = ctl_get_context());
    ~CPropertyPageBase() override;

    int TemplateId() const { return templateId_; }
    QString Caption() const { return caption_; }
    bool UpdateData(bool save);
    virtual int OnCommand(ui::WParam command, ui::LParam param);
    virtual bool OnKillActive();
    virtual void OnOK() {}

protected:
    virtual void DoDataExchange(DataExchange& dx);
    virtual void OnInitDialog();
    virtual bool OnControlCommand(int id, unsigned notification) { return false; }
    virtual std::string DialogSection() const { return {}; }
    virtual std::vector<int> TranslatedControls() const { return {}; }

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int templateId_;
    QString caption_;
    DialogCore* core_ = nullptr;  // set once built; events may come before
};
