#include "MivoSetup/sheet/configure_sheet.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "MivoSetup/app/setup_app.h"
#include "MivoSetup/sheet/prop_options.h"
#include "MivoSetup/sheet/prop_general.h"
#include "MivoSetup/sheet/prop_machines.h"
#include "MivoSetup/sheet/prop_opening.h"
#include "MivoSetup/sheet/version_text.h"
#include "control/services/language/translate.h"
#include "ui/messages/window_message.h"
#include "ui/resources/bitmap_registry.h"
#include "ui/text/qt_strings.h"

namespace setup {
namespace {

constexpr int kVersionMargin = 10;

QString tab_title(const char* english) {
    std::string text = english;
    shell::translate_app_string(text);
    return ui::qt_text(text);
}

}  // namespace

CConfigureSheet::CConfigureSheet(CTARKSetupApp& app, const QString& caption, int startPage, QWidget* parent)
    : QDialog(parent),
      app_(app),
      startPage_(startPage),
      tabs_(new QTabWidget(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this)) {
    setWindowTitle(caption);
    const QImage icon = ui::load_bitmap(kIconId);
    if (!icon.isNull()) setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    // The sheet's Apply button is not offered: OK applies every page.
    connect(buttons_, &QDialogButtonBox::accepted, this, &CConfigureSheet::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &CConfigureSheet::reject);
    connect(buttons_, &QDialogButtonBox::helpRequested, this, [this] { app_.OnHelp(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    // Room below the buttons for the version text on the background.
    layout->addWidget(buttons_);
    layout->addSpacing(fontMetrics().height() + kVersionMargin / 2);
}

CConfigureSheet::~CConfigureSheet() {
    if (!closingSent_) SendClosing();
}

void CConfigureSheet::Prepare() {
    version_ = ui::qt_text(version_text(build_file_version()));
    // Read before the pages are made: the Welcome page shows inch_units.
    values_ = load_general_settings(app_);
    const shell::MachineConfigInfo* info = app_.MachineInfo();
    const bool lathe = info && is_lathe(info->GetMachineType());
    welcome_ = new CPropOpening(
        app_, [this] { tabs_->setCurrentIndex(tabs_->count() - 1); }, this);
    general_ = new CPropGeneral(values_, lathe, this);
    tabs_->addTab(welcome_, tab_title("Welcome"));
    tabs_->addTab(general_, tab_title("General"));
    options_ = new CPropOptions(app_, this);
    tabs_->addTab(options_, tab_title("Options"));
    // Make Active ends the sheet as OK does, but without the pages' apply
    // steps: the configuration changes, so its option checks do not matter.
    machines_ = new CPropMachines(
        app_, [this] { QDialog::done(QDialog::Accepted); }, this);
    tabs_->addTab(machines_, tab_title("Machine Configurations"));
    currentPage_ = tabs_->currentIndex();
    connect(tabs_, &QTabWidget::currentChanged, this, &CConfigureSheet::OnPageChanged);
    tabs_->setCurrentIndex(std::clamp(startPage_, 0, tabs_->count() - 1));
}

int CConfigureSheet::DoModal() {
    Prepare();
    const int result = exec();
    Finish(result);
    return result;
}

void CConfigureSheet::Finish(int result) {
    SendClosing();
    if (result != QDialog::Accepted) return;
    report_unwritten_files(save_general_settings(app_, values_));
}

void CConfigureSheet::accept() {
    // A page that was never opened keeps the values it was given.
    if (general_ && general_->property("shownOnce").toBool() && !general_->UpdateData(true)) {
        tabs_->setCurrentWidget(general_);
        return;
    }
    if (options_ && !options_->OnApply()) {
        tabs_->setCurrentWidget(options_);
        return;
    }
    QDialog::accept();
}

void CConfigureSheet::OnPageChanged(int index) {
    // Leaving the General page takes its entries, so that Make Active, which
    // ends the sheet from another page, saves what was set there; an entry
    // that does not parse keeps the page.
    if (tabs_->widget(currentPage_) == general_ && general_->property("shownOnce").toBool() &&
        !general_->OnKillActive()) {
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(currentPage_);
        return;
    }
    currentPage_ = index;
    if (tabs_->widget(index) != general_) return;
    general_->setProperty("shownOnce", true);
    general_->OnSetActive();
}

void CConfigureSheet::SendClosing() {
    closingSent_ = true;
    const ui::WParam ok = result() == QDialog::Accepted ? 1 : 0;
    for (QWidget* child : findChildren<QWidget*>()) ui::send_window_message(child, UWM_SHEET_CLOSING, ok, 0, this);
}

void CConfigureSheet::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (version_.isEmpty()) return;
    QPainter painter(this);
    const QRect area = rect().adjusted(kVersionMargin, kVersionMargin, -kVersionMargin, -kVersionMargin);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, version_);
}

}  // namespace setup
