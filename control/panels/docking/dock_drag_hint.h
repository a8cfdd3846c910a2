#pragma once
// The status-bar hint of dragging an operator window with Ctrl held: while
// the drag lasts the status bar says that releasing Ctrl docks the window
// (string 2500), and afterwards it shows the idle prompt again.

#include <QObject>
#include <QPointer>
#include <string>

class QWidget;

class DockDragHint : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned kHintId = 2500;
    static constexpr unsigned kIdlePromptId = 57345;

    // Watches `bar` (and its title) and tells `frame` through UWM_SET_STATUS_TEXT.
    DockDragHint(QWidget* frame, QWidget* bar);

    static std::string HintText();
    static std::string IdlePrompt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Tell(const std::string& text);

    QPointer<QWidget> frame_;
    bool dragging_ = false;
};
