#pragma once
// The modeless progress window: a centred message, a progress bar and an
// optional Stop button. Stop only records the wish; the operation decides.

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

class CDlgStatus : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMessageId = 1698;
    static constexpr int kStopId = 2;
    static constexpr int kBarId = 1049;

    explicit CDlgStatus(const QString& message, bool stopAllowed, QWidget* parent = nullptr);

    void SetPercent(int percent);
    bool Cancelled() const { return cancelled_; }
    QPushButton* StopButton() const { return stop_; }
    QProgressBar* Bar() const { return bar_; }
    // The window disabled while this one is up.
    void SetOwner(QWidget* owner) { owner_ = owner; }
    QWidget* Owner() const { return owner_; }

public slots:
    // Escape and Stop land here: the window stays open.
    void reject() override { cancelled_ = true; }

private:
    QLabel* text_;
    QPushButton* stop_;
    QProgressBar* bar_;
    QPointer<QWidget> owner_;
    bool cancelled_ = false;
};
