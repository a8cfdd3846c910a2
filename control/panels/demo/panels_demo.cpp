// Shows a sample dialog built on the panels' bases: managed fields in
// millimetres, a templated axis label, an override knob with its edit and
// step buttons, jog arrows, a gauge, labels and a link. Pictures are drawn
// by code. Usage: panels_demo [seconds to stay open, default: until closed]

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "control/kernel/machine/control.h"
#include "control/panels/buttons/indicators.h"
#include "control/panels/buttons/jog_btn.h"
#include "control/panels/buttons/list_and_links.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/dialogs/dlg_base.h"
#include "control/panels/dialogs/qt_message_presenter.h"
#include "control/panels/knobs/rotary_wnd.h"
#include "platform/profile/text_convert.h"
#include "ui/controls/control_id.h"
#include "ui/resources/bitmap_registry.h"

namespace {

// Draws a grey disc with eleven tick marks. RGB32 has no alpha channel, so what lies outside the
// disc has to be marked by a plain colour.
QImage knob_face(int side) {
    QImage face(side, side, QImage::Format_RGB32);
    face.fill(QColor(0, 0, 255));  // the transparent key
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(90, 90, 96));
    p.setPen(QPen(Qt::black, 2));
    p.drawEllipse(QRectF(4, 4, side - 8, side - 8));
    p.setPen(QPen(QColor(220, 220, 220), 2));
    const QPointF c(side / 2.0, side / 2.0);
    for (int i = 0; i <= 10; ++i) {
        // Angles are in radians and y grows downwards, so the ticks run clockwise over about 270
        // degrees with the gap at the bottom: i = 0 gives 2.36 (lower left), i = 5 gives 4.715
        // (top), i = 10 gives 7.07 (lower right).
        const double a = 2.36 + i * 4.71 / 10;
        // With side 72 a tick reaches from radius 26 to 31, just inside the disc's radius of 32.
        p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * (side / 2.0 - 10),
                   c + QPointF(std::cos(a), std::sin(a)) * (side / 2.0 - 5));
    }
    return face;
}

// Draws a triangle that points up at 0 degrees. Positive angles turn it clockwise, so 90 points
// right and 180 points down.
QImage arrow(int side, double angleDegrees, QColor colour) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the middle before the rotation; the other way round the arrow would
    // swing about the image's corner.
    p.translate(side / 2.0, side / 2.0);
    p.rotate(angleDegrees);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    // For side 22 the tip is 8.8 above the centre and the base 5.5 below it, 7.3 to either side,
    // so the triangle stays inside the image at each quarter turn.
    const QPointF tip[3] = {{0, -side / 2.5}, {side / 3.0, side / 4.0}, {-side / 3.0, side / 4.0}};
    p.drawPolygon(tip, 3);
    return image;
}

// Stores the drawn pictures under the ids of CRotaryWnd. The up and down buttons share one shape
// turned by 180 degrees, with a brighter colour for the pressed state. main calls this before it
// creates the dialog.
void register_pictures() {
    ui::register_bitmap(CRotaryWnd::kKnobEnabled, knob_face(72));
    ui::register_bitmap(CRotaryWnd::kUpNormal, arrow(22, 0, Qt::darkGreen));
    ui::register_bitmap(CRotaryWnd::kUpDown, arrow(22, 0, Qt::green));
    ui::register_bitmap(CRotaryWnd::kDownNormal, arrow(22, 180, Qt::darkRed));
    ui::register_bitmap(CRotaryWnd::kDownDown, arrow(22, 180, Qt::red));
}

// These numbers join the widgets made in Build to the AddField, DDX_Field, SetAxisLabels and
// Attach calls, which name controls by id. An id changed in one place must change in the others
// too.
enum : int {
    kPosition = 1169,
    kSlow = 1168,
    kMedium = 1171,
    kFast = 1172,
    kStepA = 1057,
    kUnitLabel = 1744,
    kAxisLabel = 1745,
    kKnob = 1125,
    kKnobEdit = 1126,
    kKnobUp = 1127,
    kKnobDown = 1128
};

// The constructor declares the fields and builds the widgets, and OnInitDialog then connects the
// knob with its edit and buttons. The values live in the double members, which DoDataExchange
// pairs with the field ids.
class SampleJogSettings : public CDlgBase {
public:
    // knob_ is constructed before the body runs, so Build can already hand it the knob widget.
    explicit SampleJogSettings(ControlContext* context) : CDlgBase(176, nullptr, context), knob_(0, 200, this) {
        setWindowTitle("Jog Settings");
        AddField(kSlow, SF_EXPRESSION | SF_LENGTH, 0);
        AddField(kMedium, SF_EXPRESSION | SF_LENGTH, 0);
        AddField(kFast, SF_EXPRESSION | SF_LENGTH, 0);
        AddField(kStepA, SF_EXPRESSION | SF_LENGTH, 0);
        AddField(kPosition, SF_EXPRESSION | SF_LENGTH, 0);
        SetHelpTopic(10);
        Build();
    }

protected:
    // One list serves both directions, and dx carries which one is running. A new field needs a
    // line here as well as its AddField and its edit in Build.
    void DoDataExchange(DataExchange& dx) override {
        DDX_Field(dx, kSlow, slow_);
        DDX_Field(dx, kMedium, medium_);
        DDX_Field(dx, kFast, fast_);
        DDX_Field(dx, kStepA, step_);
        DDX_Field(dx, kPosition, position_);
    }
    void OnInitDialog() override {
        CDlgBase::OnInitDialog();
        const int labels[] = {kUnitLabel, kAxisLabel, -1};
        // Build gave these two labels the texts ".0u" and ".0l", which are templates and not meant
        // to be read by the operator.
        SetAxisLabels(labels, true);
        // Attach names the edit and the buttons by id, so they must exist by now; Build made them
        // in the constructor.
        knob_.Attach(kKnobEdit, kKnobUp, kKnobDown, CRotaryWnd::kKnobEnabled);
        knob_.SetValue(135);
    }
    std::string DialogSection() const override { return "DlgJogSet"; }

private:
    // The edit starts as a child of the dialog. Adding it to a group's form layout makes the group
    // its parent, and Qt deletes it along with that parent.
    QLineEdit* Edit(int id) {
        auto* edit = new QLineEdit(this);
        ui::set_control_id(edit, id);
        edit->setAlignment(Qt::AlignRight);
        return edit;
    }

    QWidget* Labelled(int id, const char* text) {
        auto* label = new QLabel(text, this);
        ui::set_control_id(label, id);
        return label;
    }

    void Build() {
        auto* speeds = new QGroupBox("Speeds", this);
        auto* form = new QFormLayout(speeds);
        auto* unit = Labelled(kUnitLabel, ".0u");
        form->addRow("&Slow:", Edit(kSlow));
        form->addRow("&Medium:", Edit(kMedium));
        form->addRow("&Fast:", Edit(kFast));
        form->addRow("Step &A:", Edit(kStepA));
        form->addRow("Feed unit:", unit);
        // The cast is valid because Labelled creates a QLabel and merely returns it as a QWidget;
        // setBuddy below needs the label type.
        auto* axis = static_cast<QLabel*>(Labelled(kAxisLabel, ".0l"));
        auto* position = Edit(kPosition);
        axis->setBuddy(position);  // the label's "&X:" then marks the shortcut
        form->addRow(axis, position);

        auto* overrideBox = new QGroupBox("Feed override", this);
        auto* knobRow = new QHBoxLayout(overrideBox);
        auto* knob = new RotaryKnob(overrideBox);
        ui::set_control_id(knob, kKnob);
        knob->SetRadius(24);
        knob->SetDotSize(8);
        // The layout shows the RotaryKnob widget, and knob_ is joined to it here. The edit and the
        // buttons follow later, in OnInitDialog.
        knob_.Subclass(knob);
        auto* up = new CRotaryBtn(overrideBox);
        up->setText("5");
        ui::set_control_id(up, kKnobUp);
        auto* down = new CRotaryBtn(overrideBox);
        down->setText("-5");
        ui::set_control_id(down, kKnobDown);
        auto* edit = new CRotaryEdit(overrideBox);
        ui::set_control_id(edit, kKnobEdit);
        edit->setFixedWidth(48);
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(up);
        buttons->addWidget(edit);
        buttons->addWidget(down);
        knobRow->addWidget(knob);
        knobRow->addLayout(buttons);

        auto* indicators = new QGroupBox("Indicators", this);
        auto* column = new QVBoxLayout(indicators);
        auto* jogs = new QHBoxLayout;
        for (int i = 0; i < 4; ++i) {
            auto* jog = new CJogBtn(indicators);
            // The four buttons get ids 1300 to 1303 and arrows at 0, 90, 180 and 270 degrees: up,
            // right, down, left. The one pointing right is highlighted.
            jog->Attach(1300 + i, arrow(18, 90.0 * i, Qt::black));
            jog->setFixedSize(26, 26);
            if (i == 1) jog->SetHighlight(1);
            jogs->addWidget(jog);
        }
        column->addLayout(jogs);
        auto* gauge = new CDXNGauge(indicators);
        gauge->setFixedHeight(14);
        gauge->SetPos(62);
        column->addWidget(gauge);
        auto* status = new CCustomLabel(indicators);
        status->SubclassDlgItem(1400, CLS_SUNKEN | CLS_CENTER | CLS_OWN_COLOURS);
        status->SetColors(QColor(255, 255, 160), Qt::black);
        status->setText("Spindle 62 %");
        status->setFixedHeight(22);
        column->addWidget(status);
        auto* link = new CStaticLink("https://example.com/manual", indicators);
        link->setText("Operator manual");
        column->addWidget(link);

        auto* box = new QDialogButtonBox(this);
        // The ids 1, 2 and 1280 match IDOK_CONTROL, IDCANCEL_CONTROL and IDHELP_CONTROL in
        // dialog_core.h.
        ui::set_control_id(box->addButton(QDialogButtonBox::Ok), 1);
        ui::set_control_id(box->addButton(QDialogButtonBox::Cancel), 2);
        ui::set_control_id(box->addButton("&Help", QDialogButtonBox::HelpRole), 1280);

        auto* top = new QHBoxLayout;
        top->addWidget(speeds);
        auto* right = new QVBoxLayout;
        right->addWidget(overrideBox);
        right->addWidget(indicators);
        top->addLayout(right);
        // Constructing this layout with the dialog as parent installs it; the nested layouts added
        // to it are then owned through it.
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(top);
        layout->addWidget(box);
    }

    CRotaryWnd knob_;
    // The initial step_ equals 1 / 25.4, which is one millimetre expressed in inches.
    double position_ = -1.234567, slow_ = 0.5, medium_ = 10.0, fast_ = 50.0, step_ = 0.03937007874015748;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::keep_c_text_rules();
    QApplication::setApplicationDisplayName("Zazi");
    QtMessagePresenter presenter;
    // The shell gets a pointer to a local object, so it is reset to null before main returns and
    // the presenter is destroyed.
    shell::set_message_presenter(&presenter);
    register_pictures();

    // Declared before the dialog, so it is destroyed after it; the dialog is given just a raw
    // pointer.
    auto context = std::make_unique<ControlContext>();
    context->metric = 1;
    context->axisCount = 3;
    context->axisLetters[0] = 'X';
    context->axisLetters[1] = 'Y';
    context->axisLetters[2] = 'Z';
    context->dpi = 50;

    SampleJogSettings dialog(context.get());
    dialog.move(20, 20);
    // An argument of 5 closes the dialog after 5000 ms. Text that is not a number reads as 0,
    // which closes it as soon as the event loop runs. With the dialog as receiver, the timer can't
    // fire into a destroyed one.
    if (argc > 1) QTimer::singleShot(std::atoi(argv[1]) * 1000, &dialog, &QDialog::reject);
    dialog.show();
    const int result = app.exec() == 0 && dialog.result() == QDialog::Accepted ? 0 : 0;
    shell::set_message_presenter(nullptr);
    return result;
}
