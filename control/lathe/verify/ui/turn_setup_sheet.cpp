#include "control/lathe/verify/ui/turn_setup_sheet.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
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
const char* const kStockText =
    "Enter the usable dimensions of the stock piece, excluding the amount clamped in the spindle chuck. Set the "
    "origin of the stock based on where your 0,0 is set on the machine relative to the left center of the stock.";

QDoubleSpinBox* length_field(double min, double max, double value) {
    auto* field = new QDoubleSpinBox;
    // With a point, as every other number field of the program, whatever
    // the user's locale (a spin box follows it by default).
    field->setLocale(QLocale::c());
    field->setDecimals(4);
    field->setRange(min, max);
    field->setSingleStep(0.1);
    field->setValue(value);
    return field;
}

QColor qcolour(ColourRef ref) { return colour_of(ref); }
ColourRef colour_ref(const QColor& c) {
    return static_cast<ColourRef>(c.red()) | static_cast<ColourRef>(c.green()) << 8 |
           static_cast<ColourRef>(c.blue()) << 16;
}

// The world window of `s` moved so that its centre is (cz, cx).
void centre_on(TurnVerifySetupSolid& s, double cz, double cx) {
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
        s.viewMin[0] = box.min_x, s.viewMin[1] = box.min_y, s.viewMax[0] = box.max_x, s.viewMax[1] = box.max_y;
        if (changed) changed();
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    dragging_ = true;
    last_ = e->position().toPoint();
    setFocus();
    grabMouse();
    const TurnVerifySetupSolid& s = player_.Setup();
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
    if (e->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    releaseMouse();
}

void CVerPreviewButton::keyPressEvent(QKeyEvent* e) {
    if (e->key() != Qt::Key_Escape || !dragging_) return QWidget::keyPressEvent(e);
    dragging_ = false;
    releaseMouse();
    TurnVerifySetupSolid& s = player_.Setup();
    std::copy(savedMin_, savedMin_ + 2, s.viewMin);
    std::copy(savedMax_, savedMax_ + 2, s.viewMax);
    if (restorePageChanged) restorePageChanged(savedChanged_);
}

// ---- sheet ----------------------------------------------------------------------------

CDlgTurnVerSetup::CDlgTurnVerSetup(CTurnSolidPlayer& preview, bool lockedStock, int firstPage, QWidget* parent)
    : QDialog(parent), preview_(preview), opened_(preview.Setup()) {
    setWindowTitle(QString::fromStdString(shell::load_res_string(verify::IDS_VERIFY_SETUP_CAPTION)));
    auto* layout = new QVBoxLayout(this);
    previewButton_ = new CVerPreviewButton(preview_, this);
    previewButton_->changed = [this] {
        MarkDisplayChanged();
        Refresh();
    };
    previewButton_->pageChanged = [this] { return displayChanged_; };
    previewButton_->restorePageChanged = [this](bool changed) {
        displayChanged_ = changed;
        Refresh();
    };
    pages_ = new QTabWidget(this);
    pages_->addTab(MakeDisplayPage(), "Display");
    pages_->addTab(MakeToolPage(), "Tool Position");
    pages_->addTab(MakeStockPage(), "Stock");
    for (QDoubleSpinBox* f : {length_, diameter_, originZ_, originX_}) f->setReadOnly(lockedStock);
    layout->addWidget(pages_);
    layout->addWidget(previewButton_, 0, Qt::AlignHCenter);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The preview shows on the pages with a picture to set; not on Tool Position.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
        previewButton_->setVisible(page != kToolPosition);
        Refresh();
    });
    pages_->setCurrentIndex(std::clamp(firstPage, 0, 2));
    previewButton_->setVisible(pages_->currentIndex() != kToolPosition);
    Refresh();
}

int CDlgTurnVerSetup::ActivePage() const { return pages_->currentIndex(); }

void CDlgTurnVerSetup::Refresh() {
    const TurnVerifySetupSolid& s = preview_.Setup();
    (void)s;
    preview_.Open(previewButton_);
    previewButton_->update();
}

QWidget* CDlgTurnVerSetup::MakeDisplayPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    const char* names[] = {"Background", "Stock", "Tool"};
    for (int i = 0; i < 3; ++i) {
        auto* well = new QPushButton(names[i]);
        well->setObjectName(QString("ColourWell%1").arg(i));
        connect(well, &QPushButton::clicked, this, [this, i] {
            const TurnColours& c = turn_colours();
            const ColourRef now = i == 0 ? c.background : i == 1 ? c.stock : c.tool;
            const QColor chosen = QColorDialog::getColor(qcolour(now), this);
            if (chosen.isValid()) SetColour(i, colour_ref(chosen));
        });
        grid->addWidget(well, 0, i);
    }
    auto* speedBox = new QGroupBox("Verify Speed:");
    auto* speedLayout = new QVBoxLayout(speedBox);
    speed_ = new QSlider(Qt::Horizontal);
    speed_->setRange(0, 100);
    speed_->setValue(preview_.Setup().updateSpeed);
    speedLayout->addWidget(speed_);
    grid->addWidget(speedBox, 1, 0, 1, 3);
    autoRefresh_ = new QCheckBox("Auto &Refresh on Resize");
    autoRefresh_->setChecked(preview_.Setup().autoRefresh);
    grid->addWidget(autoRefresh_, 2, 0, 1, 3);
    struct Button {
        const char* text;
        std::function<void()> act;
    };
    const Button buttons[] = {
        {"&+", [this] { ZoomPreview(TurnVerifyEngine::kZoomIn); }},
        {"&-", [this] { ZoomPreview(TurnVerifyEngine::kZoomOut); }},
        {"&All", [this] { ZoomAll(); }},
        {"\u2191", [this] { PanPreview(0, 1); }},
        {"\u2193", [this] { PanPreview(0, -1); }},
        {"\u2190", [this] { PanPreview(-1, 0); }},
        {"\u2192", [this] { PanPreview(1, 0); }},
        {"O", [this] { CentrePreview(); }},
    };
    auto* row = new QHBoxLayout;
    for (const Button& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text));
        button->setAutoRepeat(true);  // held or clicked fast, the view keeps moving
        connect(button, &QPushButton::clicked, this, b.act);
        row->addWidget(button);
    }
    grid->addLayout(row, 3, 0, 1, 3);
    return page;
}

QWidget* CDlgTurnVerSetup::MakeToolPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    const TurnVerifySetupSolid& s = preview_.Setup();
    toolZ_ = length_field(-100, 100, s.initToolPos[0]);
    toolX_ = length_field(-100, 100, s.initToolPos[1]);
    form->addRow("Z:", toolZ_);
    form->addRow("X:", toolX_);
    above_ = new QRadioButton("Above Stock");
    below_ = new QRadioButton("Below Stock");
    (s.toolAboveStock ? above_ : below_)->setChecked(true);
    form->addRow(above_);
    form->addRow(below_);
    return page;
}

QWidget* CDlgTurnVerSetup::MakeStockPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    auto* text = new QLabel(kStockText);
    text->setWordWrap(true);
    form->addRow(text);
    const TurnVerifySetupSolid& s = preview_.Setup();
    length_ = length_field(0.1, 12, s.stockDims[0]);
    diameter_ = length_field(0.1, 4, s.stockDims[1]);
    originZ_ = length_field(-10, 10, -s.stockOrigin[0]);
    originX_ = length_field(-10, 10, -s.stockOrigin[1]);
    form->addRow("&Length (Z):", length_);
    form->addRow("&Diameter (X):", diameter_);
    form->addRow("&Z Axis:", originZ_);
    form->addRow("&X Axis:", originX_);
    showChuck_ = new QCheckBox("Show &Chuck and Origin Marker");
    showChuck_->setChecked(s.showChuck);
    form->addRow(showChuck_);
    for (QDoubleSpinBox* f : {length_, diameter_, originZ_, originX_})
        connect(f, &QDoubleSpinBox::editingFinished, this, [this] { TakeStock(); });
    connect(showChuck_, &QCheckBox::toggled, this, [this] { TakeStock(); });
    return page;
}

void CDlgTurnVerSetup::TakeStock() {
    TurnVerifySetupSolid& s = preview_.Setup();
    s.stockDims[0] = length_->value();
    s.stockDims[1] = diameter_->value();
    s.stockOrigin[0] = -originZ_->value();
    s.stockOrigin[1] = -originX_->value();
    s.showChuck = showChuck_->isChecked();
    Refresh();
}

void CDlgTurnVerSetup::SetColour(int which, ColourRef colour) {
    TurnColours& c = turn_colours();
    (which == 0 ? c.background : which == 1 ? c.stock : c.tool) = colour;
    MarkDisplayChanged();
    Refresh();
}

void CDlgTurnVerSetup::ZoomPreview(double factor) {
    CTurnViewport& vp = preview_.Viewport();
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
    preview_.Viewport().FitToBox(stock);
    ZoomPreview(TurnVerifyEngine::kZoomOut);
}

void CDlgTurnVerSetup::PanPreview(int dx, int dy) {
    TurnVerifySetupSolid& s = preview_.Setup();
    const double sx = dx * kStep * (s.viewMax[0] - s.viewMin[0]), sy = dy * kStep * (s.viewMax[1] - s.viewMin[1]);
    s.viewMin[0] += sx, s.viewMax[0] += sx, s.viewMin[1] += sy, s.viewMax[1] += sy;
    MarkDisplayChanged();
    Refresh();
}

void CDlgTurnVerSetup::CentrePreview() {
    // The middle of the drawn stock, as the window's Center Stock.
    TurnVerifySetupSolid& s = preview_.Setup();
    centre_on(s, s.stockOrigin[0] + s.stockDims[0] / 2, s.stockOrigin[1]);
    MarkDisplayChanged();
    Refresh();
}

bool CDlgTurnVerSetup::Apply() {
    TakeStock();
    TurnVerifySetupSolid& s = preview_.Setup();
    const bool toolChanged = toolZ_->value() != opened_.initToolPos[0] || toolX_->value() != opened_.initToolPos[1] ||
                             above_->isChecked() != opened_.toolAboveStock;
    const bool stockChanged = s.stockDims[0] != opened_.stockDims[0] || s.stockDims[1] != opened_.stockDims[1] ||
                              s.stockOrigin[0] != opened_.stockOrigin[0] ||
                              s.stockOrigin[1] != opened_.stockOrigin[1] || s.showChuck != opened_.showChuck;
    s.autoRefresh = autoRefresh_->isChecked();
    s.updateSpeed = static_cast<uint16_t>(speed_->value());
    s.initToolPos[0] = toolZ_->value();
    s.initToolPos[1] = toolX_->value();
    s.toolAboveStock = above_->isChecked();
    return displayChanged_ || toolChanged || stockChanged;
}

int run_turn_setup(QWidget* parent, CTurnSolidPlayer& player, std::mutex& lock, bool lockedStock,
                   const std::function<int(CDlgTurnVerSetup&)>& exec) {
    static int lastPage = 0;  // the sheet opens on the page used last
    const TurnColours colours = turn_colours();
    CTurnSolidPlayer preview;
    preview.pause = [](int) {};
    {
        std::lock_guard guard(lock);
        preview.Setup() = player.Setup();
    }
    CDlgTurnVerSetup sheet(preview, lockedStock, lastPage, parent);
    const int result = exec ? exec(sheet) : sheet.exec();
    if (result != QDialog::Accepted) {
        turn_colours() = colours;
        return 0;
    }
    const bool rebuild = sheet.Apply();
    lastPage = sheet.ActivePage();
    std::lock_guard guard(lock);
    player.Setup() = preview.Setup();
    player.RecomputeSpeed();
    return rebuild ? 2 : 1;
}

}  // namespace lathe_verify
