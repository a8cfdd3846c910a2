#include "control/verify/ui/verify_view.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSurfaceFormat>
#include <QTimer>

#include "control/kernel/control_context.h"
#include "control/verify/ui/picture_render.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace verify {
namespace {

// How often a picture that changed is drawn again, at most.
constexpr int kRepaintMs = 30;
constexpr float kDashPixels = 6.0f;

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec3 colour;
layout(location = 2) in float dash;
uniform vec2 viewport;
out vec3 lineColour;
out float lineDash;
void main() {
    // Window pixels (origin top left, centres of pixels) to clip space.
    vec2 p = (position + vec2(0.5)) / viewport * 2.0 - 1.0;
    gl_Position = vec4(p.x, -p.y, 0.0, 1.0);
    lineColour = colour;
    lineDash = dash;
})";

const char* const kFragmentShader = R"(#version 330 core
in vec3 lineColour;
in float lineDash;
uniform float dashPixels;
out vec4 fragment;
void main() {
    if (lineDash >= 0.0 && mod(lineDash, 2.0 * dashPixels) > dashPixels) discard;
    fragment = vec4(lineColour, 1.0);
})";

}  // namespace

CVerifyView::CVerifyView(QWidget* parent) : QOpenGLWidget(parent) {
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    setFormat(format);
    setMouseTracking(false);
    setToolTip(tr("Verify Window"));
    repaintTimer_ = new QTimer(this);
    repaintTimer_->setInterval(kRepaintMs);
    connect(repaintTimer_, &QTimer::timeout, this, [this] {
        if (dirty_.exchange(false)) update();
    });
    repaintTimer_->start();
}

CVerifyView::~CVerifyView() {
    if (session_) {
        session_->Destroy();
        session_->SaveSettings();
    }
    makeCurrent();
    buffer_.destroy();
    markerBuffer_.destroy();
    vao_.destroy();
    markerVao_.destroy();
    doneCurrent();
}

bool CVerifyView::Create(ControlContext* ctx, const Environment& environment) {
    ctx_ = ctx;
    env_ = environment;
    VerifySession::Options options;
    options.recordPath = env_.dataFolder + "VERIFY.NCP";
    options.profilePath = env_.profilePath;
    options.playerThread = env_.playerThread;
    options.axisCount = ctx ? ctx->axisCount : 3;
    session_ = std::make_unique<VerifySession>(options);
    session_->postReplayRequest = [this] { ui::post_window_message(this, UWM_VERIFY_REPLAY, 0, 0); };
    session_->isVisible = [this] { return isVisible(); };
    session_->onThreadEnd = env_.threadEnded;
    width_ = width();
    height_ = height();
    return session_->Create(this);
}

void CVerifyView::Invalidate(int, int, int, int) { dirty_.store(true); }

bool CVerifyView::event(QEvent* e) {
    if (auto* m = ui::WindowMessage::from(e)) {
        if (m->message() == UWM_VERIFY_REPLAY && session_) {
            session_->OnReplayRequest();
            m->setResult(1);
            return true;
        }
        if (m->message() == ui::UWM_LOAD_SAVE_SETTINGS && session_) {
            if (m->wParam() == 1) session_->SaveSettings();
            else session_->LoadSettings(env_.appStarting);
            m->setResult(1);
            return true;
        }
    }
    return QOpenGLWidget::event(e);
}

void CVerifyView::resizeEvent(QResizeEvent* e) {
    width_ = e->size().width();
    height_ = e->size().height();
    const bool emulation = env_.emulationOwnsWindow && env_.emulationOwnsWindow();
    if (session_) session_->OnSize(width_, height_, emulation && session_->Settings().playerType == PLAYER_CENTERLINE);
    QOpenGLWidget::resizeEvent(e);
}

void CVerifyView::showEvent(QShowEvent* e) {
    QOpenGLWidget::showEvent(e);
    if (session_) session_->OnShown();
}

void CVerifyView::mouseDoubleClickEvent(QMouseEvent*) {
    if (env_.showSettings && !(env_.runActive && env_.runActive())) env_.showSettings();
}

void CVerifyView::contextMenuEvent(QContextMenuEvent* e) {
    if (env_.contextMenu) env_.contextMenu(e->globalPos());
}

void CVerifyView::initializeGL() {
    initializeOpenGLFunctions();
    glReady_ = program_.addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader) &&
               program_.addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader) && program_.link();
    if (!glReady_) return;
    SetUpVao(buffer_, vao_);
    SetUpVao(markerBuffer_, markerVao_);
    capacity_ = 0;
    uploadedVertices_ = 0;
}

void CVerifyView::SetUpVao(QOpenGLBuffer& buffer, QOpenGLVertexArrayObject& vao) {
    vao.create();
    vao.bind();
    buffer.create();
    buffer.setUsagePattern(QOpenGLBuffer::DynamicDraw);
    buffer.bind();
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(5 * sizeof(float)));
    vao.release();
    buffer.release();
}

void CVerifyView::AppendLines(const std::vector<PixelLine>& lines, const VerifySetupCLine& colours) {
    vertices_.reserve(vertices_.size() + 2 * lines.size());
    for (const PixelLine& line : lines) {
        const QColor c = pen_colour(colours, line.pen);
        const float r = static_cast<float>(c.redF()), g = static_cast<float>(c.greenF()),
                    b = static_cast<float>(c.blueF());
        const float dx = static_cast<float>(line.to.x - line.from.x), dy = static_cast<float>(line.to.y - line.from.y);
        const float length = std::sqrt(dx * dx + dy * dy);
        const bool dashed = line.pen == PEN_RAPID;
        vertices_.push_back({float(line.from.x), float(line.from.y), r, g, b, dashed ? 0.0f : -1.0f});
        vertices_.push_back({float(line.to.x), float(line.to.y), r, g, b, dashed ? length : -1.0f});
    }
}

void CVerifyView::UploadVertices() {
    buffer_.bind();
    const std::size_t bytes = vertices_.size() * sizeof(Vertex);
    if (vertices_.size() > capacity_ || uploadedVertices_ > vertices_.size()) {
        capacity_ = std::max<std::size_t>(vertices_.size() * 2, 1024);
        buffer_.allocate(static_cast<int>(capacity_ * sizeof(Vertex)));
        uploadedVertices_ = 0;
    }
    if (vertices_.size() > uploadedVertices_) {
        const std::size_t from = uploadedVertices_ * sizeof(Vertex);
        buffer_.write(static_cast<int>(from), vertices_.data() + uploadedVertices_, static_cast<int>(bytes - from));
        uploadedVertices_ = vertices_.size();
    }
    buffer_.release();
}

void CVerifyView::DrawArrays(QOpenGLBuffer&, QOpenGLVertexArrayObject& vao, int count) {
    if (count <= 0) return;
    vao.bind();
    glDrawArrays(GL_LINES, 0, count);
    vao.release();
}

void CVerifyView::paintGL() {
    CCenterLinePlayer* player = session_ ? session_->CenterLine() : nullptr;
    if (!player) {
        glClearColor(0.25f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (session_ && session_->Player() && isVisible()) session_->Player()->Refresh();
        return;
    }
    const PictureSnapshot s = player->Snapshot(generation_, linesSeen_);
    if (s.generation != generation_) {
        vertices_.clear();
        uploadedVertices_ = std::min(uploadedVertices_, std::size_t{0});
        generation_ = s.generation;
    }
    AppendLines(s.lines, s.colours);
    linesSeen_ = s.total;
    const QColor bk = colour_of(s.colours.bkColor);
    glClearColor(static_cast<float>(bk.redF()), static_cast<float>(bk.greenF()), static_cast<float>(bk.blueF()), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!glReady_ || !s.valid) return;
    UploadVertices();
    uploaded_ = vertices_.size() / 2;
    program_.bind();
    const qreal ratio = devicePixelRatioF();
    program_.setUniformValue("viewport", QVector2D(float(width()), float(height())));
    program_.setUniformValue("dashPixels", kDashPixels);
    glViewport(0, 0, int(width() * ratio), int(height() * ratio));
    DrawArrays(buffer_, vao_, static_cast<int>(vertices_.size()));
    if (s.marker.shown) {
        // The marker is drawn over the picture each time, in place of the
        // pen that erased itself by drawing twice.
        std::vector<PixelLine> marker{{s.marker.tip, s.marker.top, PEN_TOOL}};
        std::vector<Vertex> saved;
        saved.swap(vertices_);
        AppendLines(marker, s.colours);
        markerBuffer_.bind();
        markerBuffer_.allocate(vertices_.data(), static_cast<int>(vertices_.size() * sizeof(Vertex)));
        markerBuffer_.release();
        vertices_.swap(saved);
        DrawArrays(markerBuffer_, markerVao_, 2);
    }
    program_.release();
}

}  // namespace verify
