#pragma once
// The turning verification window: it owns the engine (recorder on
// "VERIFY.NCP", solid player, replay thread) and shows the player's picture
// with the replay's progress in its top two pixel rows. The picture is
// drawn by the replay thread; the window copies it under the window lock
// and never waits for that lock.

#include <QImage>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "control/lathe/verify/turn_verify_engine.h"
#include "control/verify/verify_player.h"
#include "control/verify/ui/verify_window.h"

class QTimer;

namespace lathe_verify {

using ToolOutlineSource = std::function<std::vector<double>(int tool)>;

class CTurnVerifyView : public QWidget, public verify::PlayerWindow, public verify::IVerifyWindow {
    Q_OBJECT
public:
    static constexpr int kControlId = 18;

    explicit CTurnVerifyView(QWidget* parent = nullptr);
    ~CTurnVerifyView() override;

    // Creates the engine on "VERIFY.NCP" of the data folder and its replay
    // thread; false after message 2192.
    bool Create(ControlContext* ctx, const verify::VerifyWindowEnvironment& env, ToolOutlineSource outlines);
    TurnVerifyEngine* Engine() const { return engine_.get(); }
    bool RunActive() const { return env_.runActive && env_.runActive(); }
    // Verify Settings: stop, the set-up sheet, then resume or rebuild.
    void ShowSettings();
    // Runs the set-up sheet over the player (the sheet's code); 0 cancel,
    // 1 accepted, 2 accepted and the picture must be rebuilt.
    std::function<int(QWidget* parent)> runSetup;
    // The stock is not edited in the set-up (the edition with m_nProgram 1).
    bool lockedStock = false;

    // IVerifyWindow.
    void Redraw(bool start) override;
    bool IsReplaying() const override;
    void ResetStock() override;
    void InstallRecordingHooks(ControlContext* ctx) override;
    void FinishRecording(ControlContext* ctx) override;
    void SetShowSettings(std::function<void()> show) override { env_.showSettings = std::move(show); }
    ControlContext* Context() const override { return ctx_; }

    // PlayerWindow (any thread).
    int ClientWidth() const override { return width_.load(); }
    int ClientHeight() const override { return height_.load(); }
    void Invalidate(int left, int top, int right, int bottom) override;

    // The picture as the window shows it, progress rows included (tests,
    // screenshots).
    QImage Grab();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The main window holding the bar, docked or floating; else the view.
    QWidget* MainWindow();
    // Takes the player's picture when the lock is free; true when taken.
    bool TakePicture();
    void PaintInto(QPainter& painter, const QRect& area);

    ControlContext* ctx_ = nullptr;
    verify::VerifyWindowEnvironment env_;
    std::unique_ptr<TurnVerifyEngine> engine_;
    std::atomic<int> width_{0};
    std::atomic<int> height_{0};
    std::atomic<bool> dirty_{false};
    std::atomic<bool> replayPosted_{false};
    int shownProgress_ = -1;
    QImage picture_;
    QTimer* repaintTimer_ = nullptr;
};

}  // namespace lathe_verify
