#pragma once
// What the two platter operate dialogs (template 7000) share: the layout of
// groups with read-only switches on the left and push buttons on the right,
// a large value text, the row with "Done", and the 250 ms tick that shows
// the changer live while the dialog is open.

#include <initializer_list>

#include "control/panels/dialogs/dlg_base.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

class CDlgOperatePlatter : public CDlgBase {
public:
    static constexpr int kTemplateId = 7000;
    static constexpr int kTickMs = 250;

    // One tick: what the changer shows now.
    virtual void Refresh() = 0;
    QCheckBox* Box(int id) const;
    // The text of a label of the dialog (empty when there is none).
    QString Text(int id) const;

protected:
    CDlgOperatePlatter(ControlContext* ctx, QWidget* parent);

    // A push button that reports its id, not a default button.
    QPushButton* Button(const char* text, int id);
    // A check box the operator reads but cannot change.
    QCheckBox* Indicator(const char* caption, int id);
    // A bold, large label for one value.
    QLabel* Value(int id);
    // A group: the shown widgets in the left column, the buttons on the right;
    // a caption and value pair goes in a row of its own below.
    QGroupBox* Group(const char* title, std::initializer_list<QWidget*> shown,
                     std::initializer_list<QPushButton*> buttons, const char* valueCaption = nullptr,
                     QLabel* value = nullptr);
    // The last row: the given buttons on the left and "Done" (OK) on the right.
    void AddBottomRow(std::initializer_list<QPushButton*> buttons);
    void AddRow(std::initializer_list<QGroupBox*> groups);
    void AddGroup(QGroupBox* group);

    void OnInitDialog() override;

    ControlContext* ctx_;

private:
    QTimer* timer_ = nullptr;
};
