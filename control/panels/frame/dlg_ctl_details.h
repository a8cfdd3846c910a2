#pragma once
// A controller back-end's free text about itself (kind, axes, tool changer,
// installed options, diagnostics) in a read-only box the operator can scroll.

#include <QDialog>
#include <string>

class QPlainTextEdit;

class CDlgCtlDetails : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 281;
    static constexpr int kLabelControlId = 1750;
    static constexpr int kTextControlId = 1301;

    explicit CDlgCtlDetails(QWidget* parent = nullptr);

    // The text, lines separated by "\r\n" (or "\n"); set before the dialog runs.
    void SetDetails(const std::string& text) { details_ = text; }
    const std::string& Details() const { return details_; }
    QPlainTextEdit* TextBox() const { return box_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string details_;
    QPlainTextEdit* box_;
    bool initialised_ = false;
};
