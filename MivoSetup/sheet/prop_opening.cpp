/*
 * Builds the first page the user meets: a unit choice, a framed picture and a description of the
 * active configuration. The constructor creates the controls, sets the current unit, then loads
 * the picture, fills the description and translates the captions, in that order. A unit choice
 * goes straight to the setting shared with the other pages, and a press on the link runs the
 * callback supplied by the owner. Without machine information the page is still built, with an
 * empty name and folder.
 */
#include "MivoSetup/sheet/prop_opening.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "MivoSetup/app/inch_units.h"
#include "MivoSetup/app/setup_app.h"
#include "MivoSetup/app/welcome_text.h"
#include "control/panels/frame/dib_button.h"
#include "control/services/language/ini_file.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"

namespace setup {
namespace {

constexpr const char* kSection = "DlgWelcome";

// Works on its own copy, so the English text comes back unchanged when the section cannot be
// selected.
std::string translated(std::string text) {
    shell::INIFile ini;
    if (ini.SetSection(kSection)) ini.Translate(text);
    return text;
}

}  // namespace

CMyStatLink::CMyStatLink(const QString& text, std::function<void()> open_last_page, QWidget* parent)
    : CStaticLink(QString(), parent), open_last_page_(std::move(open_last_page)) {
    setText(text);
}

void CMyStatLink::mousePressEvent(QMouseEvent* event) {
    // The press is not passed on: the label opens no link of its own.
    if (event->button() == Qt::LeftButton && open_last_page_) open_last_page_();
    // Accepting the event keeps the press from travelling on to the parent widget.
    event->accept();
}

CPropOpening::CPropOpening(const CTARKSetupApp& app, std::function<void()> open_last_page, QWidget* parent)
    : QWidget(parent),
      app_(app),
      inch_(new QRadioButton("&Inch", this)),
      metric_(new QRadioButton("&Metric", this)),
      picture_(new CDIBButton(this)),
      frame_(new QFrame(this)),
      link_(new CMyStatLink("Active Machine Configuration:", std::move(open_last_page), this)),
      text_(new QTextEdit(this)) {
    ui::set_control_id(inch_, kInch);
    ui::set_control_id(metric_, kMetric);
    ui::set_control_id(picture_, kPicture);
    ui::set_control_id(frame_, kPictureFrame);
    ui::set_control_id(link_, kLink);
    ui::set_control_id(text_, kConfigurationText);
    auto* welcome = new QLabel(
        "Welcome to the Corvane CNC Software Configuration program. Before you begin, please select the units in "
        "which you wish to view and set values.",
        this);
    welcome->setWordWrap(true);
    ui::set_control_id(welcome, kWelcomeText);
    auto* units = new QGroupBox("Units:", this);
    ui::set_control_id(units, kUnitsGroup);
    auto* unitsLayout = new QVBoxLayout(units);
    unitsLayout->addWidget(inch_);
    unitsLayout->addWidget(metric_);
    (inch_units() ? inch_ : metric_)->setChecked(true);
    // The unit changes at once; the sheet stores it only after OK.
    connect(inch_, &QRadioButton::toggled, this, [](bool on) {
        // A change of unit toggles both buttons, one off and one on; acting on the one switched on
        // writes the setting once. The initial check was made before these connections, so opening
        // the page writes nothing.
        if (on) set_inch_units(1);
    });
    connect(metric_, &QRadioButton::toggled, this, [](bool on) {
        if (on) set_inch_units(0);
    });

    auto* frame = static_cast<QFrame*>(frame_);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // The picture is created before the frame, following the member order, so it can become the
    // frame's child only here. Its position in LoadPicture is relative to the frame.
    picture_->setParent(frame_);
    text_->setReadOnly(true);
    text_->setFrameStyle(QFrame::NoFrame);
    text_->setMinimumHeight(70);

    auto* top = new QHBoxLayout;
    top->addWidget(units, 0, Qt::AlignTop);
    top->addWidget(frame_, 1, Qt::AlignTop | Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(welcome);
    layout->addLayout(top);
    layout->addWidget(link_);
    layout->addWidget(text_);
    layout->addStretch(1);

    LoadPicture();
    FillConfigurationText();
    // Comes last because it reads the captions from finished controls.
    Translate();
}

void CPropOpening::LoadPicture() {
    // The frame lies 2 pixels around the picture; without one both stay blank.
    if (!picture_->LoadBitmap(kPictureId)) {
        frame_->setFixedSize(4, 4);
        return;
    }
    // A 200 by 150 picture sits at (2, 2) in a 204 by 154 frame, which leaves 2 pixels on each
    // side.
    const int width = picture_->Image().Width(), height = picture_->Image().Height();
    picture_->setGeometry(2, 2, width, height);
    frame_->setFixedSize(width + 4, height + 4);
}

// Replaces the whole text, so it can be called again to refresh it. The two labels are translated
// here because Translate does not touch the text field.
void CPropOpening::FillConfigurationText() {
    const shell::MachineConfigInfo* info = app_.MachineInfo();
    const std::string folder = info ? info->GetConfigFolder() : std::string();
    WelcomeLabels labels;
    labels.currentConfiguration = translated(labels.currentConfiguration);
    labels.locatedIn = translated(labels.locatedIn);
    const std::string html =
        welcome_html(info ? info->GetAppName() : std::string(), labels, configuration_serial(folder),
                     configuration_location(folder, app_.DataFolder()));
    text_->setHtml(ui::qt_text(html));
}

// The caption a control shows is itself the text looked up, so this runs once, while the captions
// are still English.
void CPropOpening::Translate() {
    auto retitle = [](auto* control) { control->setText(ui::qt_text(translated(ui::std_text(control->text())))); };
    retitle(inch_);
    retitle(metric_);
    retitle(link_);
    // The welcome label and the units group are not kept as members and have to be searched for. A
    // group box has a title instead of a text, so retitle cannot serve it.
    if (auto* welcome = qobject_cast<QLabel*>(ui::find_control(this, kWelcomeText))) retitle(welcome);
    if (auto* units = findChild<QGroupBox*>()) units->setTitle(ui::qt_text(translated(ui::std_text(units->title()))));
}

}  // namespace setup
