/*
 * Lets the operator jog the tool onto a sensor and keeps the position latched at the contact. Each
 * jog tick runs WatchSensor, which acts only on a change of the sensor's state: a new touch stops
 * the motion, reads the latch, enables Continue and refreshes the shown values. FilterJog reads
 * the same sensor to restrict jogging meanwhile. The link's functions may be null, so each is
 * tested before it is called.
 */
#include "control/tooling/ui/dlg_jog_tool_probe.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "control/kernel/machine/control_status.h"
#include "control/services/common/message_box.h"
#include "control/tooling/ui/tool_dialog_texts.h"
#include "ui/controls/control_id.h"

// The captured values begin as the caller's start values and stay so until a latch delivers new
// ones.
CDlgJogToolProbe::CDlgJogToolProbe(bool teach, const std::string& title, const std::string& prompt,
                                   const std::array<double, 4>& start, ToolSensorLink link, QWidget* parent,
                                   ControlContext* ctx)
    : CDlgJogModalBase(kTemplateId, parent, ctx, nullptr),
      teach_(teach),
      title_(title),
      prompt_(prompt),
      captured_(start),
      link_(std::move(link)) {
    auto* heading = new QLabel(QString::fromStdString(prompt_), this);
    ui::set_control_id(heading, IDC_MODAL_HEADING);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setWordWrap(true);
    Layout()->addWidget(heading, 0, 0, 1, 5);
    values_ = new QLabel(this);
    Layout()->addWidget(values_, 6, 0, 1, 5);
    sensor_ = new QLabel("Sensor open", this);
    ui::set_control_id(sensor_, kSensorPicture);
    Layout()->addWidget(sensor_, 7, 0, 1, 5);
}

void CDlgJogToolProbe::OnInitDialog() {
    CDlgJogModalBase::OnInitDialog();
    setWindowTitle(QString::fromStdString(title_));
    if (auto* ok = ui::find_control_as<QPushButton>(this, 1)) {
        ok->setText("C&ontinue");
        // Continue stays disabled until a touch has completed a capture.
        ok->setEnabled(false);
    }
    // Cleared before the sensor is read, so that an old latch cannot pass for a new touch.
    if (link_.clearLatch) link_.clearLatch();
    // A sensor already touched at opening is no change of state; it must open and be touched again
    // to count.
    lastTouched_ = link_.touched && link_.touched();
    ShowCaptured();
}

bool CDlgJogToolProbe::ContinueEnabled() const {
    auto* ok = ui::find_control_as<QPushButton>(this, 1);
    return ok && ok->isEnabled();
}

uint8_t CDlgJogToolProbe::FilterJog(uint8_t axes, int& continuous, int position) {
    if (!(link_.touched && link_.touched())) return axes;
    // Touching the sensor: only backing off it upwards.
    const uint8_t negative = Ctx() && position >= 0 && position < 32 ? ctl_live_status(Ctx()).quadrantNeg[position] : 0;
    // With the sensor touched, 0x4 passes if Z's bit is clear in the negative mask; 0x4 with that
    // bit set, or Z combined with another axis such as 0x5, gives 0.
    return axes == kZAxis && !(negative & kZAxis) ? axes : 0;
}

// Captured lengths are in inches; they are shown in the display unit.
void CDlgJogToolProbe::ShowCaptured() {
    const double unit = Ctx() && ctl_live_status(Ctx()).metric ? kMmPerInch : 1.0;
    // Teaching shows Z as a length; otherwise turns become degrees within one revolution, so 1.25
    // turns show as 90.0.
    const double third = teach_ ? captured_[2] * unit : std::fmod(captured_[3] * 360.0, 360.0);
    const bool shown = teach_ || link_.orientation;
    values_->setText(
        QString("X: %1   Y: %2%3")
            .arg(captured_[0] * unit, 0, 'f', 4)
            .arg(captured_[1] * unit, 0, 'f', 4)
            .arg(shown ? QString(teach_ ? "   Z: %1" : "   Angle: %1").arg(third, 0, 'f', teach_ ? 4 : 1) : QString()));
}

void CDlgJogToolProbe::WatchSensor() {
    // Ticks can still arrive while the warning is open; this keeps them from opening a second one.
    if (warning_) return;
    // The warning waits until the axes have stopped. A null axesMoving counts as stopped.
    if (captureFailed_ && !(link_.axesMoving && link_.axesMoving())) {
        captureFailed_ = false;
        warning_ = true;
        tool_message_text(
            "Warning: Position wasn't properly captured.\n\nPlease retract the Z axis and contact the "
            "sensor again.",
            shell::MB_OK | shell::MB_ICONWARNING);
        warning_ = false;
    }
    const bool touched = link_.touched && link_.touched();
    // A contact that is held captures once, not on every tick.
    if (touched == lastTouched_) return;
    lastTouched_ = touched;
    sensor_->setText(touched ? "Sensor touched" : "Sensor open");
    if (!touched) return;
    if (link_.stopMotion) link_.stopMotion();
    bool complete = true;
    if (link_.latched) {
        const auto latched = link_.latched();
        if (latched) {
            captured_[0] = (*latched)[0];
            captured_[1] = (*latched)[1];
            captured_[2] = (*latched)[2];
            // Keeps only the fraction of a turn: 3.25 becomes 0.25 and -0.25 becomes 0.75.
            if (!teach_ && link_.orientation) captured_[3] = (*latched)[3] - std::floor((*latched)[3]);
        } else {
            // The latch did not trigger: the captured values stay as they were and a later tick
            // shows the warning.
            captureFailed_ = true;
            complete = false;
        }
    }
    if (!complete) return;
    if (auto* ok = ui::find_control_as<QPushButton>(this, 1)) ok->setEnabled(true);
    ShowCaptured();
}
