#pragma once
// The verification view: the centre-line picture drawn with OpenGL 3.3 (the
// tool marker over it), or the solid engine's picture; it owns the session
// (recorder, player, player thread) and answers the window's commands.

#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QElapsedTimer>
#include <QPainter>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "control/verify/centerline_player.h"
#include "control/verify/verify_session.h"
#include "control/verify/ui/picture_cache.h"
#include "control/verify/ui/solid_picture.h"
#include "control/verify/ui/verify_window.h"

struct ControlContext;
class QTimer;

namespace verify {

inline constexpr unsigned kVerifyViewId = 18;

// The OpenGL surface the picture is drawn on (on platforms with OpenGL).
class VerifyGlCanvas : public QOpenGLWidget, protected QOpenGLFunctions {
    Q_OBJECT
public:
    explicit VerifyGlCanvas(class CVerifyView* view);

protected:
    void initializeGL() override;
    void paintGL() override;
    bool event(QEvent* event) override;

private:
    CVerifyView* view_;
};

class CVerifyView : public QWidget, public PlayerWindow, public IVerifyWindow {
    Q_OBJECT
public:
    using Environment = VerifyWindowEnvironment;

    explicit CVerifyView(QWidget* parent = nullptr);
    ~CVerifyView() override;

    // Creates the session on "VERIFY.NCP" of the data folder and its player
    // thread; false after message 2192.
    bool Create(ControlContext* ctx, const Environment& environment);

    VerifySession* Session() const { return session_.get(); }
    // What a double click outside runs opens (the settings sheet).
    void SetShowSettings(std::function<void()> show) override { env_.showSettings = std::move(show); }
    ControlContext* Context() const override { return ctx_; }

    // The operations the frame and the run host call.
    void Redraw(bool start) override { session_->Redraw(start); }
    bool IsReplaying() const override { return session_ && session_->IsReplaying(); }
    void ResetStock() override { session_->ResetStock(); }
    void InstallRecordingHooks(ControlContext* ctx) override { session_->InstallRecordingHooks(ctx); }
    void FinishRecording(ControlContext* ctx) override { session_->RemoveRecordingHooks(ctx); }

    // PlayerWindow (any thread).
    int ClientWidth() const override { return width_.load(); }
    int ClientHeight() const override { return height_.load(); }
    void Invalidate(int left, int top, int right, int bottom) override;
    void* EngineSurface() override { return solidSurface_.Surface(); }
    // The stock the solid engine last presented.
    SolidPicture SolidStock() const { return solidSurface_.Picture(); }

    // Lines in the last picture drawn (tests).
    std::size_t DrawnLines() const { return drawnLines_; }

    // Draws the current picture (the canvas, or this widget without OpenGL).
    void PaintPicture(QPainter& painter, const QRect& area);
    // The OpenGL canvas; null on a platform without OpenGL (then the view
    // paints itself).
    VerifyGlCanvas* Canvas() const { return canvas_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    ControlContext* ctx_ = nullptr;
    Environment env_;
    std::unique_ptr<VerifySession> session_;
    std::atomic<int> width_{0};
    std::atomic<int> height_{0};
    std::atomic<bool> dirty_{false};
    QTimer* repaintTimer_ = nullptr;

    std::size_t drawnLines_ = 0;
    PictureCache picture_;
    static constexpr qint64 kSolidRestFactor = 2;
    bool SolidPaintResting() const;
    QElapsedTimer sinceSolidPaint_;
    qint64 solidPaintMs_ = 0;
    SolidSurface solidSurface_;
    QImage solidImage_;
    VerifyGlCanvas* canvas_ = nullptr;
};

}  // namespace verify
