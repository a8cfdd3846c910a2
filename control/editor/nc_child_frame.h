#pragma once
// The window of one NC program inside the main frame's client area: the
// editor view and its document, a title that follows the document, and the
// refusal to close while the program runs.

#include <QWidget>

class CNCDoc;
class CNCLEditView;

class CMDIOwnerDrawChildWnd : public QWidget {
    Q_OBJECT
public:
    explicit CMDIOwnerDrawChildWnd(QWidget* parent = nullptr);

    CNCDoc* Document() const { return doc_; }
    CNCLEditView* View() const { return view_; }
    int ActivationCount() const { return activations_; }
    void Activated() { ++activations_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void RenewTitle();

    CNCLEditView* view_;
    CNCDoc* doc_;
    int activations_ = 0;
};
