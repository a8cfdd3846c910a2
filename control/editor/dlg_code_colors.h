#pragma once
// The dialog that edits the colours of NC program text by address letter.
// It works on a copy: the caller copies the table in and out.

#include <QDialog>

#include "control/editor/nc_code_colors.h"

class QTreeWidget;
class QFrame;

class CDlgNCCodeColors : public QDialog {
    Q_OBJECT
public:
    explicit CDlgNCCodeColors(QWidget* parent = nullptr);

    CodeColorTable colors = default_code_colors();

    // Fills the list from `colors`; called when the dialog is shown.
    void Initialise();
    int SelectedRow() const;
    void SelectRow(int row);
    // The buttons: "...", "Set Default Color", "Use Defaults".
    void ChooseColor();
    void SetDefaultColor();
    void UseDefaults();
    QColor SwatchColor() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowSwatch();

    QTreeWidget* list_;
    QFrame* swatch_;
};

// The function texts of the rows, in table order (row 0: comments).
const char* code_color_function(int row);
