/*
 * Shows the engine's picture in a widget and passes window events on to the engine. A changed
 * picture only sets a flag; a timer turns it into a repaint, and painting fetches the picture if
 * the engine's lock is free. Replay requests come back as a posted message, handled in event().
 * Create must run first: without an engine the forwarding calls do nothing.
 */
#include "control/lathe/verify/ui/turn_verify_view.h"

#include "control/lathe/verify/ui/turn_setup_sheet.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <mutex>

#include "control/services/common/message_box.h"
#include "control/services/language/translate.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace lathe_verify {
namespace {

// How often a picture that changed is drawn again, at most.
constexpr int kRepaintMs = 30;
constexpr int kProgressRows = 2;

}  // namespace

CTurnVerifyView::CTurnVerifyView(QWidget* parent) : QWidget(parent) {
    setObjectName("TurnVerifyView");
    setFocusPolicy(Qt::ClickFocus);
    // Qt then no longer clears the background, so PaintInto has to cover the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Keeps what follows the last line break. The frame registers the strings before it makes the
    // view.
    setToolTip(QString::fromStdString(shell::load_res_string(verify::ID_VERIFY_WINDOW_TIP)).section('\n', -1));
    repaintTimer_ = new QTimer(this);
    repaintTimer_->setInterval(kRepaintMs);
    connect(repaintTimer_, &QTimer::timeout, this, [this] {
        const int progress = engine_ ? engine_->Progress() : -1;
        // The exchange clears the flag before drawing, so a change that arrives during the paint
        // sets it again and is drawn at the next tick. Progress that moved also repaints, even
        // with an unchanged picture.
        if (!dirty_.exchange(false) && progress == shownProgress_) return;
        update();
    });
    repaintTimer_->start();
}

// The engine's callbacks hold `this`, so it is shut down here, while the view's members still
// exist. There is none if Create never ran.
CTurnVerifyView::~CTurnVerifyView() {
    if (!engine_) return;
    engine_->Destroy();
    engine_->SaveSettings();
}

// The callbacks are set before the engine's own Create, so it can use them from its start. On
// false the engine object stays until the view is destroyed.
bool CTurnVerifyView::Create(ControlContext* ctx, const verify::VerifyWindowEnvironment& env,
                             ToolOutlineSource outlines) {
    ctx_ = ctx;
    env_ = env;
    TurnVerifyEngine::Options options;
    // Joined without a separator, so dataFolder must end with one: "data/" gives
    // "data/VERIFY.NCP", but "data" would give "dataVERIFY.NCP".
    options.recordPath = env_.dataFolder + "VERIFY.NCP";
    options.profilePath = env_.profilePath;
    options.replayThread = env_.playerThread;
    engine_ = std::make_unique<TurnVerifyEngine>(options);
    // Message 1035 once: further requests before it is handled are the same.
    engine_->postReplayRequest = [this] {
        if (!replayPosted_.exchange(true)) ui::post_window_message(this, verify::UWM_VERIFY_REPLAY, 0, 0);
    };
    engine_->showText = [](const std::string& text) {
        shell::show_message(text, shell::MB_OK | shell::MB_ICONINFORMATION);
    };
    engine_->showMessage = [](unsigned id) { shell::message_box_res(id, shell::MB_OK | shell::MB_ICONERROR); };
    engine_->isVisible = [this] { return isVisible(); };
    engine_->runActive = [this] { return RunActive(); };
    engine_->toolOutline = std::move(outlines);
    engine_->onThreadEnd = env_.threadEnded;
    // The player is looked up when the sheet is asked for; without one the answer is 0, the same
    // as Cancel.
    runSetup = [this](QWidget* parent) {
        return engine_->Player() ? run_turn_setup(parent, *engine_->Player(), engine_->Lock(), lockedStock, {}, ctx_)
                                 : 0;
    };
    // Stored before the engine receives this view, and at least 1, as in resizeEvent, so an empty
    // widget never counts as size 0.
    width_ = std::max(width(), 1);
    height_ = std::max(height(), 1);
    return engine_->Create(this);
}

void CTurnVerifyView::Redraw(bool start) {
    if (engine_) engine_->Redraw(start);
}

bool CTurnVerifyView::IsReplaying() const { return engine_ && engine_->ReplayEvent().is_set(); }

void CTurnVerifyView::ResetStock() {
    if (engine_) engine_->ResetStock();
}

void CTurnVerifyView::InstallRecordingHooks(ControlContext* ctx) {
    if (engine_) engine_->InstallRecordingHooks(ctx);
}

void CTurnVerifyView::FinishRecording(ControlContext* ctx) {
    if (engine_) engine_->RemoveRecordingHooks(ctx);
}

void CTurnVerifyView::ShowSettings() {
    if (!engine_ || !engine_->Player()) return;
    engine_->Player()->SetDisplayOff(true);
    {
        // The block frees the lock before the sheet opens. run_turn_setup receives the same mutex,
        // and painting tries it while the sheet is up; a std::mutex must not be taken twice by one
        // thread.
        std::lock_guard guard(engine_->Lock());
        engine_->Stop(true);
    }
    // Over the main window, as the program's other sheets: centred over this
    // small bar, the sheet would be pushed against the screen's edge.
    const int result = runSetup ? runSetup(MainWindow()) : 0;
    // Runs after a cancelled sheet (0) as well, since the engine was stopped and the display
    // turned off before it opened.
    engine_->AfterSetup(result);
}

// The rectangle is ignored and the whole view is repainted later. The atomic flag lets a thread
// other than the window's call this.
void CTurnVerifyView::Invalidate(int, int, int, int) { dirty_.store(true); }

bool CTurnVerifyView::event(QEvent* e) {
    if (auto* m = ui::WindowMessage::from(e)) {
        if (m->message() == verify::UWM_VERIFY_REPLAY && engine_) {
            // Cleared before the replay runs: a request made meanwhile then posts a new message.
            // Cleared afterwards, that request would be lost.
            replayPosted_.store(false);
            engine_->OnFullReplay();
            m->setResult(1);
            return true;
        }
        if (m->message() == ui::UWM_LOAD_SAVE_SETTINGS && engine_) {
            // A wParam of 1 saves; any other value loads.
            if (m->wParam() == 1)
                engine_->SaveSettings();
            else
                engine_->LoadSettings(env_.StartingNow());
            m->setResult(1);
            return true;
        }
    }
    return QWidget::event(e);
}

void CTurnVerifyView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    width_ = std::max(e->size().width(), 1);
    height_ = std::max(e->size().height(), 1);
    // A minimised view keeps its stored size up to date but does not pass it to the engine.
    if (engine_ && !isMinimized()) engine_->OnSize(width_, height_);
}

void CTurnVerifyView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (engine_) engine_->OnShown();
}

void CTurnVerifyView::mouseDoubleClickEvent(QMouseEvent*) {
    // No settings during a run. Otherwise the environment's handler, if set, takes precedence over
    // the view's own sheet.
    if (RunActive()) return;
    if (env_.showSettings)
        env_.showSettings();
    else
        ShowSettings();
}

void CTurnVerifyView::contextMenuEvent(QContextMenuEvent* e) {
    if (env_.contextMenu) env_.contextMenu(e->globalPos());
}

void CTurnVerifyView::keyPressEvent(QKeyEvent* e) {
    if (e->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Escape hands the keyboard back to the main window. MainWindow returns the view itself when
    // no ancestor is a QMainWindow, and then the focus stays.
    if (QWidget* frame = MainWindow(); frame != this) frame->setFocus();
}

QWidget* CTurnVerifyView::MainWindow() {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<QMainWindow*>(w)) return w;
    return this;
}

bool CTurnVerifyView::TakePicture() {
    if (!engine_ || !engine_->Player()) return false;
    // Only tries the lock, so the window's thread never waits for a long move. On false `picture_`
    // keeps the previous picture.
    std::unique_lock guard(engine_->Lock(), std::try_to_lock);
    if (!guard.owns_lock()) return false;
    picture_ = engine_->Player()->Picture();
    return true;
}

// After a failed fetch the flag is set again, so the timer retries at its next tick. Screen and
// Grab share this method.
void CTurnVerifyView::PaintInto(QPainter& painter, const QRect& area) {
    // A long move holds the lock: the last picture is shown meanwhile.
    if (!TakePicture()) dirty_.store(true);
    const QColor background = colour_of(turn_colours().background);
    if (picture_.isNull()) {
        painter.fillRect(area, background);
    } else if (picture_.size() == area.size()) {
        painter.drawImage(area.topLeft(), picture_);
    } else {
        painter.fillRect(area, background);
        // A picture of another size, as after a resize, is stretched to the area until one that
        // fits arrives.
        painter.drawImage(area, picture_);
    }
    // The progress: black up to d, the background after column d.
    shownProgress_ = engine_ ? engine_->Progress() : -1;
    if (shownProgress_ < 0) return;
    const int d = shownProgress_;
    painter.fillRect(QRect(area.left(), area.top(), d, kProgressRows), Qt::black);
    // With a width of 200 and d = 50, columns 0 to 49 are black, column 50 keeps the picture, and
    // the background fills the 149 columns from 51 to 199. At d = 199 nothing is left to fill.
    if (d + 1 < area.width())
        painter.fillRect(QRect(area.left() + d + 1, area.top(), area.width() - d - 1, kProgressRows), background);
}

void CTurnVerifyView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintInto(painter, rect());
}

// The new image has undefined pixels, which PaintInto covers completely. If the lock is busy, the
// result shows the last picture fetched.
QImage CTurnVerifyView::Grab() {
    QImage image(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    QPainter painter(&image);
    PaintInto(painter, image.rect());
    return image;
}

}  // namespace lathe_verify
