#include "control/lathe/ui/dlg_setup_lathe.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace lathe {

namespace {

constexpr double kWide = 1e6;
constexpr char kRestartQuestion[] =
    "Warning: If you change the Tool Turret\\Post, the application\nwill be restarted for the changes to take "
    "effect.\nAre you sure you want to change it?";

QDoubleSpinBox* number(double lo, double hi, double value, int decimals = 4) {
    auto* box = new QDoubleSpinBox;
    box->setDecimals(decimals);
    box->setRange(lo, hi);
    box->setValue(value);
    return box;
}

QColor qcolor_of(int color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }
int color_of(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

}  // namespace

lathe_vm::Pair fit_tailstock(double freeTravel, lathe_vm::Pair position, bool baseMoved) {
    if (freeTravel - position.first - position.second >= 0) return position;
    if (baseMoved)
        position.first = std::max(0.0, freeTravel - position.second);
    else
        position.second = std::max(0.0, freeTravel - position.first);
    return position;
}

CDlgSetupLathe::CDlgSetupLathe(QWidget* parent, lathe_vm::CVirtualLathe& lathe, SetupLatheHost host, int initialTab)
    : QDialog(parent), lathe_(lathe), host_(std::move(host)) {
    setWindowTitle(QStringLiteral("Setup Machine"));
    const auto* vdk = dynamic_cast<const lathe_vm::CVirtualVDK*>(&lathe_);
    baseTravel_ = vdk ? vdk->tailBaseTravel : 8.3;
    quillTravel_ = vdk ? vdk->tailQuillTravel : 2.5;
    openingColor_ = host_.verifyStockColor ? host_.verifyStockColor() : lathe_.stockColor;
    color_ = lathe_.stockColor;
    openingTurret_ = lathe_.ChangerPresent();
    openingTailstock_ = lathe_.tailStock;
    adjusting_ = true;
    tabs_ = new QTabWidget(this);
    tabs_->addTab(StockPage(), QStringLiteral("Stock"));
    tabs_->addTab(HolderPage(), QStringLiteral("Stock Holder"));
    tabs_->addTab(TurretPage(), QStringLiteral("Tool Turret\\Post"));
    tabs_->addTab(TailstockPage(), QStringLiteral("Tailstock"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    OnHolder();
    OnDirection();
    adjusting_ = false;
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 3) OnTailstock(true, false);
    });
    tabs_->setCurrentIndex(std::clamp(initialTab, 0, 3));
}

CDlgSetupLathe::~CDlgSetupLathe() {
    if (ok_) return;
    // Left without OK: the previews go back.
    lathe_.PlaceTailStock(openingTailstock_);
    lathe_.SendCommand("RENDER");
    if (host_.setVerifyStockColor) host_.setVerifyStockColor(openingColor_);
}

QWidget* CDlgSetupLathe::StockPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    length = number(0, limits_[0], lathe_.stockSize.first);
    diameter = number(0, limits_[1], lathe_.stockSize.second);
    originZ = number(-kWide, kWide, 0);
    originX = number(-kWide, kWide, 0);
    verifier = new QCheckBox(QStringLiteral("Show 3D &Verifier"));
    verifier->setChecked(lathe_.verify3D == 1);
    threshold = number(0.004, 0.1, lathe_.stockPolygon);
    material = new QComboBox;
    for (const LatheMaterial& m : kLatheMaterials) material->addItem(QString::fromLatin1(m.name));
    swatch = new QLabel;
    swatch->setFixedSize(40, 16);
    editColor = new QPushButton(QStringLiteral("Edit Color..."));
    form->addRow(QStringLiteral("&Length (Z):"), length);
    form->addRow(QStringLiteral("&Diameter (X):"), diameter);
    form->addRow(QStringLiteral("&Z Axis:"), originZ);
    form->addRow(QStringLiteral("&X Axis:"), originX);
    form->addRow(verifier);
    form->addRow(QStringLiteral("&Threshold:"), threshold);
    form->addRow(QStringLiteral("Material:"), material);
    form->addRow(swatch, editColor);
    connect(material, &QComboBox::currentIndexChanged, this, [this](int i) { OnMaterial(i); });
    connect(editColor, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(qcolor_of(color_), this);
        if (!chosen.isValid()) return;
        color_ = color_of(chosen);
        ShowColor();
    });
    material->setCurrentIndex(std::clamp(lathe_.stockMaterial, 0, 4));
    OnMaterial(material->currentIndex());
    return page;
}

QWidget* CDlgSetupLathe::HolderPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    holder = new QComboBox;
    // Only the DIDO offers its holders; other lathes keep the one they have.
    if (host_.modelIndex == 1) {
        holder->addItems({QStringLiteral("Manual Stock Holder"), QStringLiteral("Air Stock Holder"),
                          QStringLiteral("5C Collet Stock Holder")});
        holder->setCurrentIndex(std::clamp(lathe_.viseType, 0, 2));
    }
    form->addRow(QStringLiteral("Select &Holder:"), holder);
    connect(holder, &QComboBox::currentIndexChanged, this, [this] { OnHolder(); });
    return page;
}

QWidget* CDlgSetupLathe::TurretPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    turret = new QCheckBox(QStringLiteral("Enable &Tool Turret"));
    turret->setChecked(openingTurret_);
    layout->addWidget(turret);
    stationGroup_ = new QGroupBox(QStringLiteral("Tools Positions (in):"));
    auto* grid = new QGridLayout(stationGroup_);
    for (int s = 0; s < 8; ++s) {
        const lathe_vm::Pair p = lathe_.toolPosSt[static_cast<std::size_t>(s)];
        stationZ[static_cast<std::size_t>(s)] = number(-kWide, kWide, p.first);
        stationX[static_cast<std::size_t>(s)] = number(-kWide, kWide, p.second);
        const int row = s / 2, column = (s % 2) * 3;
        grid->addWidget(new QLabel(QStringLiteral("%1: Z").arg(s + 1)), row, column);
        grid->addWidget(stationZ[static_cast<std::size_t>(s)], row, column + 1);
        grid->addWidget(stationX[static_cast<std::size_t>(s)], row, column + 2);
    }
    layout->addWidget(stationGroup_);
    postGroup_ = new QGroupBox(QStringLiteral("Tool Post Position:"));
    auto* post = new QGridLayout(postGroup_);
    const char* places[3] = {"Top", "Middle", "Bottom"};
    auto* placeGroup = new QButtonGroup(postGroup_);
    for (int i = 0; i < 3; ++i) {
        postPosition[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(places[i]));
        placeGroup->addButton(postPosition[static_cast<std::size_t>(i)]);
        post->addWidget(postPosition[static_cast<std::size_t>(i)], 0, i);
    }
    postPosition[static_cast<std::size_t>(std::clamp(lathe_.toolPostPos, 0, 2))]->setChecked(true);
    angle = number(-360, 360, lathe_.atcAngle, 2);
    postZ = number(-kWide, kWide, lathe_.toolPostToolPos.first);
    postX = number(-kWide, kWide, lathe_.toolPostToolPos.second);
    post->addWidget(new QLabel(QStringLiteral("Angle (deg) :")), 1, 0);
    post->addWidget(angle, 1, 1);
    post->addWidget(new QLabel(QStringLiteral("Z:")), 2, 0);
    post->addWidget(postZ, 2, 1);
    post->addWidget(new QLabel(QStringLiteral("X:")), 2, 2);
    post->addWidget(postX, 2, 3);
    vertical = new QRadioButton(QStringLiteral("Vertical"));
    horizontal = new QRadioButton(QStringLiteral("Horizontal"));
    firstSide = new QRadioButton;
    secondSide = new QRadioButton;
    auto* orientation = new QButtonGroup(postGroup_);
    orientation->addButton(vertical);
    orientation->addButton(horizontal);
    auto* side = new QButtonGroup(postGroup_);
    side->addButton(firstSide);
    side->addButton(secondSide);
    (lathe_.toolPostDirect < 2 ? vertical : horizontal)->setChecked(true);
    (lathe_.toolPostDirect % 2 == 0 ? firstSide : secondSide)->setChecked(true);
    direction_ = new QLabel;
    post->addWidget(vertical, 3, 0);
    post->addWidget(horizontal, 3, 1);
    post->addWidget(firstSide, 4, 0);
    post->addWidget(secondSide, 4, 1);
    post->addWidget(direction_, 4, 2);
    layout->addWidget(postGroup_);
    for (QRadioButton* b : {vertical, horizontal, firstSide, secondSide})
        connect(b, &QRadioButton::toggled, this, [this] { OnDirection(); });
    connect(turret, &QCheckBox::toggled, this, [this] { OnDirection(); });
    return page;
}

QWidget* CDlgSetupLathe::TailstockPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    base = number(0, baseTravel_, lathe_.tailStock.first);
    quill = number(0, quillTravel_, lathe_.tailStock.second);
    baseSlider = new QSlider(Qt::Horizontal);
    quillSlider = new QSlider(Qt::Horizontal);
    baseSlider->setRange(0, static_cast<int>(baseTravel_ * 100));
    quillSlider->setRange(0, static_cast<int>(quillTravel_ * 100));
    baseSlider->setValue(static_cast<int>(lathe_.tailStock.first * 100));
    quillSlider->setValue(static_cast<int>(lathe_.tailStock.second * 100));
    form->addRow(QStringLiteral("Base Position (in):"), base);
    form->addRow(baseSlider);
    form->addRow(QStringLiteral("Quill Position (in):"), quill);
    form->addRow(quillSlider);
    connect(base, &QDoubleSpinBox::valueChanged, this, [this] { OnTailstock(true, false); });
    connect(quill, &QDoubleSpinBox::valueChanged, this, [this] { OnTailstock(false, false); });
    connect(baseSlider, &QSlider::valueChanged, this, [this] { OnTailstock(true, true); });
    connect(quillSlider, &QSlider::valueChanged, this, [this] { OnTailstock(false, true); });
    return page;
}

double CDlgSetupLathe::FreeTravel() const {
    const int type = host_.modelIndex == 1 ? holder->currentIndex() : lathe_.viseType;
    return baseTravel_ - length->value() + (type == 2 ? 2.7 : 0);
}

void CDlgSetupLathe::OnMaterial(int index) {
    const bool plastic = index == 4;
    if (!plastic && index >= 0) color_ = kLatheMaterials[static_cast<std::size_t>(index)].color;
    editColor->setVisible(plastic);
    ShowColor();
}

void CDlgSetupLathe::ShowColor() {
    swatch->setStyleSheet(QStringLiteral("background-color: %1").arg(qcolor_of(color_).name()));
    if (host_.setVerifyStockColor) host_.setVerifyStockColor(color_);
}

void CDlgSetupLathe::OnHolder() {
    lathe_.GetStockLimits(limits_, host_.modelIndex == 1 ? holder->currentIndex() : -1, false);
    length->setMaximum(limits_[0]);
    diameter->setMaximum(limits_[1]);
}

void CDlgSetupLathe::OnDirection() {
    const bool horizontalPost = horizontal->isChecked();
    firstSide->setText(horizontalPost ? QStringLiteral("Left") : QStringLiteral("Top"));
    secondSide->setText(horizontalPost ? QStringLiteral("Right") : QStringLiteral("Bottom"));
    const int direction = (horizontalPost ? 2 : 0) + (secondSide->isChecked() ? 1 : 0);
    direction_->setText(QStringLiteral("(%1)").arg(381 + direction));
    stationGroup_->setVisible(turret->isChecked());
    postGroup_->setVisible(!turret->isChecked());
    base->setEnabled(turret->isChecked());
    quill->setEnabled(turret->isChecked());
    baseSlider->setEnabled(turret->isChecked());
    quillSlider->setEnabled(turret->isChecked());
}

void CDlgSetupLathe::OnTailstock(bool baseMoved, bool fromSlider) {
    if (adjusting_) return;
    adjusting_ = true;
    const lathe_vm::Pair moved = fromSlider ? lathe_vm::Pair{baseSlider->value() / 100.0, quillSlider->value() / 100.0}
                                            : lathe_vm::Pair{base->value(), quill->value()};
    const lathe_vm::Pair fitted = fit_tailstock(FreeTravel(), moved, baseMoved);
    base->setValue(fitted.first);
    quill->setValue(fitted.second);
    baseSlider->setValue(static_cast<int>(fitted.first * 100));
    quillSlider->setValue(static_cast<int>(fitted.second * 100));
    adjusting_ = false;
    lathe_.PlaceTailStock(fitted);
    lathe_.SendCommand("RENDER");
}

void CDlgSetupLathe::Store() {
    lathe_.stockSize = {length->value(), diameter->value()};
    lathe_.verify3D = verifier->isChecked() ? 1 : 0;
    lathe_.stockPolygon = threshold->value();
    lathe_.stockColor = color_;
    lathe_.stockMaterial = material->currentIndex();
    if (host_.modelIndex == 1) lathe_.viseType = holder->currentIndex();
    for (std::size_t s = 0; s < 8; ++s) lathe_.toolPosSt[s] = {stationZ[s]->value(), stationX[s]->value()};
    lathe_.atcAngle = angle->value();
    lathe_.toolPostToolPos = {postZ->value(), postX->value()};
    for (int i = 0; i < 3; ++i)
        if (postPosition[static_cast<std::size_t>(i)]->isChecked()) lathe_.toolPostPos = i;
    lathe_.toolPostDirect = (horizontal->isChecked() ? 2 : 0) + (secondSide->isChecked() ? 1 : 0);
    lathe_.tailStock =
        fit_tailstock(FreeTravel(), fit_tailstock(FreeTravel(), {base->value(), quill->value()}, true), false);
    lathe_.SerializeSettings(true);
    if (host_.setVerifyStockColor) host_.setVerifyStockColor(color_);
    if (host_.replayVerification) host_.replayVerification(length->value(), diameter->value());
}

void CDlgSetupLathe::accept() {
    if (length->value() <= 0 || diameter->value() <= 0) {
        if (host_.message) host_.message("Invalid stock dimension(s)!");
        return;
    }
    const bool turretChanged = turret->isChecked() != openingTurret_;
    if (turretChanged && !(host_.askYesNo && host_.askYesNo(kRestartQuestion))) return;
    Store();
    ok_ = true;  // what was stored stays, restart or not
    if (turretChanged) {
        if (host_.restartWithTurret) host_.restartWithTurret(turret->isChecked());
        QDialog::reject();
        return;
    }
    QDialog::accept();
}

}  // namespace lathe
