/*
 * Runs the setup sheet on a private copy of the player's settings and shows the effect in a small
 * preview. Pages, buttons and mouse change the copy, mark the Display page where the view or a
 * colour changed, and end in Refresh, which redraws. On OK, Apply collects the remaining entries
 * and run_turn_setup copies the settings back under the lock. Colours are the exception: they are
 * changed in place and put back on Cancel.
 */
#include "control/lathe/verify/ui/turn_setup_sheet.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "control/lathe/verify/turn_verify_engine.h"
#include "control/services/common/message_box.h"
#include "control/services/language/translate.h"
#include "control/verify/ui/verify_commands.h"

namespace lathe_verify {
namespace {

constexpr QSize kPreviewSize(320, 160);
constexpr double kStep = 0.1;

// The world window of `s` moved so that its centre is (cz, cx).
void centre_on(TurnVerifySetupSolid& s, double cz, double cx) {
    // The half sizes are taken before an edge is written, so the window keeps its size: 0 to 8
    // centred on 3 becomes -1 to 7.
    const double hz = (s.viewMax[0] - s.viewMin[0]) / 2, hx = (s.viewMax[1] - s.viewMin[1]) / 2;
    s.viewMin[0] = cz - hz;
    s.viewMax[0] = cz + hz;
    s.viewMin[1] = cx - hx;
    s.viewMax[1] = cx + hx;
}

}  // namespace

// ---- preview ---------------------------------------------------------------------------

CVerPreviewButton::CVerPreviewButton(CTurnSolidPlayer& player, QWidget* parent) : QWidget(parent), player_(player) {
    setObjectName("VerPreview");
    setFixedSize(kPreviewSize);
    // Without the focus, Escape would not reach keyPressEvent during a drag.
    setFocusPolicy(Qt::ClickFocus);
}

void CVerPreviewButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    player_.Draw(painter, rect());
}

void CVerPreviewButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        const double factor =
            (e->modifiers() & Qt::ShiftModifier) ? TurnVerifyEngine::kZoomIn : TurnVerifyEngine::kZoomOut;
        CTurnViewport& vp = player_.Viewport();
        vp.SetWidthHeight(vp.Width() * factor, vp.Height() * factor);
        const Box box = vp.WorldBox();
        TurnVerifySetupSolid& s = player_.Setup();
        // The settings must follow the viewport, since they are what leaves the sheet on OK.
        s.viewMin[0] = box.min_x, s.viewMin[1] = box.min_y, s.viewMax[0] = box.max_x, s.viewMax[1] = box.max_y;
        if (changed) changed();
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    dragging_ = true;
    last_ = e->position().toPoint();
    setFocus();
    // With the mouse grabbed, moves and the release arrive even from outside the widget, so the
    // drag can end there.
    grabMouse();
    const TurnVerifySetupSolid& s = player_.Setup();
    // Window and changed mark are kept as they were at the press, so that Escape can put both
    // back.
    std::copy(s.viewMin, s.viewMin + 2, savedMin_);
    std::copy(s.viewMax, s.viewMax + 2, savedMax_);
    savedChanged_ = pageChanged && pageChanged();
}

void CVerPreviewButton::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_) return;
    const QPoint now = e->position().toPoint();
    const QPoint d = now - last_;
    last_ = now;
    if (d.isNull()) return;
    double x0, y0, x1, y1;
    // Converting two points and subtracting leaves the mouse step in world units, with the right
    // sign whichever way an axis runs on screen. A step of +0.5 along the first axis moves a
    // window of 0 to 8 to -0.5 to 7.5.
    player_.Viewport().PixelToWorld(QPoint(0, 0), x0, y0);
    player_.Viewport().PixelToWorld(d, x1, y1);
    TurnVerifySetupSolid& s = player_.Setup();
    for (int i = 0; i < 2; ++i) {
        const double shift = i == 0 ? x0 - x1 : y0 - y1;  // the picture follows the mouse
        s.viewMin[i] += shift;
        s.viewMax[i] += shift;
    }
    if (changed) changed();
}

void CVerPreviewButton::mouseReleaseEvent(QMouseEvent* e) {
    // The dragging_ test also drops the release that follows an Escape.
    if (e->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    releaseMouse();
}

void CVerPreviewButton::keyPressEvent(QKeyEvent* e) {
    // Outside a drag, Escape goes on to the dialog and closes it; during a drag it is used up here
    // and the sheet stays open.
    if (e->key() != Qt::Key_Escape || !dragging_) return QWidget::keyPressEvent(e);
    dragging_ = false;
    releaseMouse();
    TurnVerifySetupSolid& s = player_.Setup();
    std::copy(savedMin_, savedMin_ + 2, s.viewMin);
    std::copy(savedMax_, savedMax_ + 2, s.viewMax);
    // A cancelled drag leaves no mark of its own, while changes made before it still count. The
    // sheet's callback also redraws.
    if (restorePageChanged) restorePageChanged(savedChanged_);
}

// ---- sheet ----------------------------------------------------------------------------

CDlgTurnVerSetup::CDlgTurnVerSetup(CTurnSolidPlayer& preview, bool lockedStock, int firstPage, ControlContext* context,
                                   QWidget* parent)
    : QDialog(parent), preview_(preview) {
    setWindowTitle(QString::fromStdString(shell::load_res_string(verify::IDS_VERIFY_SETUP_CAPTION)));
    auto* layout = new QVBoxLayout(this);
    previewButton_ = new CVerPreviewButton(preview_, this);
    // These callbacks use display_, which is created further down; they wait for mouse or key
    // input, by which time it is set.
    previewButton_->changed = [this] {
        MarkDisplayChanged();
        Refresh();
    };
    previewButton_->pageChanged = [this] { return display_->IsChanged(); };
    previewButton_->restorePageChanged = [this](bool changed) {
        display_->SetChanged(changed);
        Refresh();
    };
    TurnVerifySetupSolid& settings = preview_.Setup();
    display_ = new CPropTurnVerDisp(settings, lockedStock, context);
    tool_ = new CPropTurnVerTool(settings, context);
    stock_ = new CPropTurnStock(settings, lockedStock, context);
    for (CPropTurnVerifyBase* page : std::initializer_list<CPropTurnVerifyBase*>{display_, tool_, stock_})
        page->refreshPreview = [this] { Refresh(); };
    ConnectDisplayPage();
    pages_ = new QTabWidget(this);
    // The tab index is the page number that kToolPosition, firstPage and ActivePage work with, so
    // the order of these calls matters.
    pages_->addTab(display_, "Display");
    pages_->addTab(tool_, "Tool Position");
    pages_->addTab(stock_, "Stock");
    layout->addWidget(pages_);
    layout->addWidget(previewButton_, 0, Qt::AlignHCenter);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgTurnVerSetup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The preview shows on the pages with a picture to set; not on Tool Position.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
        previewButton_->setVisible(page != kToolPosition);
        Refresh();
    });
    // A page out of range is pulled in, 7 becoming 2. Page 0 is already current after the first
    // addTab and sends no signal, so the lines below set the visibility and draw for it.
    pages_->setCurrentIndex(std::clamp(firstPage, 0, 2));
    previewButton_->setVisible(pages_->currentIndex() != kToolPosition);
    Refresh();
}

void CDlgTurnVerSetup::ConnectDisplayPage() {
    display_->colourChosen = [this](int which, ColourRef colour) { SetColour(which, colour); };
    const struct {
        int id;
        std::function<void()> act;
    } actions[] = {
        {CPropTurnVerDisp::kZoomIn, [this] { ZoomPreview(TurnVerifyEngine::kZoomIn); }},
        {CPropTurnVerDisp::kZoomOut, [this] { ZoomPreview(TurnVerifyEngine::kZoomOut); }},
        {CPropTurnVerDisp::kAll, [this] { ZoomAll(); }},
        {CPropTurnVerDisp::kUp, [this] { PanPreview(0, 1); }},
        {CPropTurnVerDisp::kDown, [this] { PanPreview(0, -1); }},
        {CPropTurnVerDisp::kLeft, [this] { PanPreview(-1, 0); }},
        {CPropTurnVerDisp::kRight, [this] { PanPreview(1, 0); }},
        {CPropTurnVerDisp::kCentre, [this] { CentrePreview(); }},
    };
    for (const auto& a : actions) connect(display_->Button(a.id), &QPushButton::clicked, this, a.act);
}

int CDlgTurnVerSetup::ActivePage() const { return pages_->currentIndex(); }

void CDlgTurnVerSetup::Refresh() {
    // update() merely queues the repaint, so paintEvent runs later and draws the player as opened
    // here.
    preview_.Open(previewButton_);
    previewButton_->update();
}

// Writes into the shared turn_colours(), not into the preview's copy, which is why run_turn_setup
// keeps the old colours.
void CDlgTurnVerSetup::SetColour(int which, ColourRef colour) {
    TurnColours& c = turn_colours();
    (which == 0 ? c.background : which == 1 ? c.stock : c.tool) = colour;
    MarkDisplayChanged();
    Refresh();
}

void CDlgTurnVerSetup::ZoomPreview(double factor) {
    CTurnViewport& vp = preview_.Viewport();
    // Tested before the viewport is touched, so a refused zoom changes nothing. The second
    // condition lets zooming out work even from a window at or below the minimum width.
    if (factor * vp.Width() <= TurnVerifyEngine::kMinimumWidth && factor < 1) {
        shell::show_message("Maximum Zoom Reached", shell::MB_OK | shell::MB_ICONINFORMATION);
        return;
    }
    vp.SetWidthHeight(vp.Width() * factor, vp.Height() * factor);
    const Box box = vp.WorldBox();
    TurnVerifySetupSolid& s = preview_.Setup();
    s.viewMin[0] = box.min_x, s.viewMin[1] = box.min_y, s.viewMax[0] = box.max_x, s.viewMax[1] = box.max_y;
    MarkDisplayChanged();
    Refresh();
}

void CDlgTurnVerSetup::ZoomAll() {
    const Box stock = preview_.StockBox();
    TurnVerifySetupSolid& s = preview_.Setup();
    s.viewMin[0] = stock.min_x, s.viewMin[1] = stock.min_y, s.viewMax[0] = stock.max_x, s.viewMax[1] = stock.max_y;
    // ZoomPreview scales what the viewport holds, so the viewport has to be fitted to the stock
    // first. ZoomPreview then stores the scaled box, marks the page and redraws.
    preview_.Viewport().FitToBox(stock);
    ZoomPreview(TurnVerifyEngine::kZoomOut);
}

void CDlgTurnVerSetup::PanPreview(int dx, int dy) {
    TurnVerifySetupSolid& s = preview_.Setup();
    // A step is a tenth of the window: dx = 1 moves 0 to 8 to 0.8 to 8.8. The window moves, so the
    // drawn stock slides the other way.
    const double sx = dx * kStep * (s.viewMax[0] - s.viewMin[0]), sy = dy * kStep * (s.viewMax[1] - s.viewMin[1]);
    s.viewMin[0] += sx, s.viewMax[0] += sx, s.viewMin[1] += sy, s.viewMax[1] += sy;
    MarkDisplayChanged();
    Refresh();
}

void CDlgTurnVerSetup::CentrePreview() {
    // The middle of the drawn stock, as the window's Center Stock.
    TurnVerifySetupSolid& s = preview_.Setup();
    // stockOrigin[0] is one end of the stock, so half the length is added: origin -1 and length 4
    // give 1. stockOrigin[1] already lies on the centre line.
    centre_on(s, s.stockOrigin[0] + s.stockDims[0] / 2, s.stockOrigin[1]);
    MarkDisplayChanged();
    Refresh();
}

void CDlgTurnVerSetup::accept() {
    for (CPropTurnVerifyBase* page : std::initializer_list<CPropTurnVerifyBase*>{display_, tool_, stock_})
        page->FinishEntries();
    QDialog::accept();
}

// Only what the operator edited goes over: a stock or tool position set
// elsewhere stays exactly as it was, even where the fields could not show
// or take it.
bool CDlgTurnVerSetup::Apply() {
    // Repeated from accept(), because an `exec` handed to run_turn_setup may report Accepted
    // without passing through it. Stock values already taken are not stored twice.
    tool_->FinishEntries();
    stock_->FinishEntries();
    TurnVerifySetupSolid& s = preview_.Setup();
    const bool rebuild = display_->IsChanged() || tool_->IsChanged() || stock_->IsChanged();
    s.autoRefresh = display_->AutoRefresh()->isChecked();
    // The slider runs from 0 to 100, so the cast loses nothing.
    s.updateSpeed = static_cast<uint16_t>(display_->Speed()->value());
    // The stock page needs no such call, as TakeEntry has already written into these settings.
    tool_->Store(s);
    return rebuild;
}

// Returns 0 on Cancel, 1 on OK when nothing calls for a rebuild and 2 when something does. The
// lock is held for the two copies and not while the sheet is open, so other holders do not wait
// for the operator.
int run_turn_setup(QWidget* parent, CTurnSolidPlayer& player, std::mutex& lock, bool lockedStock,
                   const std::function<int(CDlgTurnVerSetup&)>& exec, ControlContext* context) {
    static int lastPage = 0;  // the sheet opens on the page used last
    const TurnColours colours = turn_colours();
    CTurnSolidPlayer preview;
    preview.pause = [](int) {};
    {
        std::lock_guard guard(lock);
        preview.Setup() = player.Setup();
    }
    // The sheet and its pages keep references into `preview`, which must therefore be declared
    // first and outlive them.
    CDlgTurnVerSetup sheet(preview, lockedStock, lastPage, context, parent);
    const int result = exec ? exec(sheet) : sheet.exec();
    if (result != QDialog::Accepted) {
        // The settings need no undoing, as the edits went to the preview's copy.
        turn_colours() = colours;
        return 0;
    }
    const bool rebuild = sheet.Apply();
    // Not reached on Cancel, which leaves the remembered page as it was.
    lastPage = sheet.ActivePage();
    std::lock_guard guard(lock);
    player.Setup() = preview.Setup();
    // Follows the copy, which may have brought a new updateSpeed.
    player.RecomputeSpeed();
    return rebuild ? 2 : 1;
}

}  // namespace lathe_verify
