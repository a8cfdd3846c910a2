#pragma once
// The program editor's small dialogs: renumber / format and go to line.

#include <QDialog>

#include "control/editor/nc_renumber.h"

class QButtonGroup;
class QCheckBox;
class QSpinBox;

class CDlgRenumber : public QDialog {
    Q_OBJECT
public:
    explicit CDlgRenumber(const RenumberSettings& settings, QWidget* parent = nullptr);
    RenumberSettings Settings() const;

private:
    void EnableNumbers();

    QCheckBox* strip_;
    QSpinBox* increment_;
    QSpinBox* start_;
    QButtonGroup* blanks_;
    QButtonGroup* nWords_;
};

class CDlgGotoLine : public QDialog {
    Q_OBJECT
public:
    // The field of the line number, and its prompt.
    static constexpr int kLineId = 831;
    static constexpr int kPromptId = 830;

    CDlgGotoLine(int line, int lineCount, QWidget* parent = nullptr);
    int Line() const;

private:
    QSpinBox* line_;
};
