#pragma once
// The prompt shown when the configured controller cannot be started: try
// again, continue with the simulated controller, or end the program.

#include <QDialog>

class CDlgCtlInit : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 187;
    // The buttons' ids are the dialog's results.
    enum Result : int { kRetry = 4, kSimulate = 3, kExit = 2 };
    static constexpr int kIconControlId = 1217;
    static constexpr int kTextControlId = 1750;

    explicit CDlgCtlInit(QWidget* parent = nullptr);

    // Escape and closing the window give kExit.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool translated_ = false;
};
