#pragma once
// The verification view: the centre-line picture drawn with OpenGL 3.3 (the
// tool marker over it), or the solid engine's picture; it owns the session
// (recorder, player, player thread) and answers the window's commands.

#include <QOpenGLBuffer>
#include <QOpenGLExtraFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QOpenGLWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "control/verify/centerline_player.h"
#include "control/verify/verify_session.h"

struct ControlContext;
class QTimer;

namespace verify {

// Private messages of the view.
inline constexpr unsigned UWM_VERIFY_REPLAY = 1035;
inline constexpr unsigned kVerifyViewId = 18;

class CVerifyView : public QOpenGLWidget, protected QOpenGLExtraFunctions, public PlayerWindow {
    Q_OBJECT
public:
    struct Environment {
        std::string dataFolder;   // ends with a separator
        std::string profilePath;  // the application profile
        bool appStarting = false;
        bool playerThread = true;
        std::function<bool()> emulationOwnsWindow;  // the emulation's screen exists
        std::function<bool()> runActive;
        std::function<void()> showSettings;         // double click
        std::function<void(const QPoint&)> contextMenu;
        std::function<void()> threadEnded;          // the player thread's end (registry)
    };

    explicit CVerifyView(QWidget* parent = nullptr);
    ~CVerifyView() override;

    // Creates the session on "VERIFY.NCP" of the data folder and its player
    // thread; false after message 2192.
    bool Create(ControlContext* ctx, const Environment& environment);

    VerifySession* Session() const { return session_.get(); }
    ControlContext* Context() const { return ctx_; }

    // The operations the frame and the run host call.
    void Redraw(bool start) { session_->Redraw(start); }
    bool IsReplaying() const { return session_ && session_->IsReplaying(); }
    void ResetStock() { session_->ResetStock(); }
    void InstallRecordingHooks(ControlContext* ctx) { session_->InstallRecordingHooks(ctx); }
    void FinishRecording(ControlContext* ctx) { session_->RemoveRecordingHooks(ctx); }

    // PlayerWindow (any thread).
    int ClientWidth() const override { return width_.load(); }
    int ClientHeight() const override { return height_.load(); }
    void Invalidate(int left, int top, int right, int bottom) override;

    // Lines drawn so far in the GL buffer (tests).
    std::size_t UploadedLines() const { return uploaded_; }

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Vertex {
        float x, y;
        float r, g, b;
        float dash;  // distance along a dashed line; negative: solid
    };
    void AppendLines(const std::vector<PixelLine>& lines, const VerifySetupCLine& colours);
    void UploadVertices();
    void DrawArrays(QOpenGLBuffer& buffer, QOpenGLVertexArrayObject& vao, int count);
    void SetUpVao(QOpenGLBuffer& buffer, QOpenGLVertexArrayObject& vao);

    ControlContext* ctx_ = nullptr;
    Environment env_;
    std::unique_ptr<VerifySession> session_;
    std::atomic<int> width_{0};
    std::atomic<int> height_{0};
    std::atomic<bool> dirty_{false};
    QTimer* repaintTimer_ = nullptr;

    QOpenGLShaderProgram program_;
    QOpenGLVertexArrayObject vao_, markerVao_;
    QOpenGLBuffer buffer_{QOpenGLBuffer::VertexBuffer}, markerBuffer_{QOpenGLBuffer::VertexBuffer};
    bool glReady_ = false;
    std::vector<Vertex> vertices_;
    std::size_t uploadedVertices_ = 0;
    std::size_t capacity_ = 0;
    std::size_t uploaded_ = 0;
    uint64_t generation_ = ~uint64_t{0};
    std::size_t linesSeen_ = 0;
};

}  // namespace verify
