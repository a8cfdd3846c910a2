/*
 * Ties a RotaryKnob to an edit field and two step buttons so that they change one value, the one
 * held in the knob. Subclass must come before Attach: the first makes this object the knob's
 * owner, the second finds the other controls by id and binds them. Buttons and the field's plus
 * and minus keys go through AddToValue, typed text through Commit, and both reach the knob's
 * SetValue. The knob then calls back OnSetValue, which passes the value on and rewrites the field.
 */
#include "control/panels/knobs/rotary_wnd.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cstdlib>

#include "ui/controls/control_id.h"
#include "ui/resources/bitmap_registry.h"

// --- CRotaryBtn ---------------------------------------------------------

CRotaryBtn::CRotaryBtn(QWidget* parent) : CODCheckBox(parent) {
    timer_.setInterval(kRepeatMs);
    connect(&timer_, &QTimer::timeout, this, &CRotaryBtn::RepeatTick);
}

void CRotaryBtn::Bind(CRotaryWnd* knob) {
    knob_ = knob;
    bool ok = false;
    // The caption is the step: "-5" steps down by 5, and a caption that is no whole number steps
    // up by 1. It is read once, here.
    const int step = text().trimmed().toInt(&ok);
    step_ = ok ? step : 1;
}

void CRotaryBtn::RepeatTick() {
    if (!isVisible() || !isEnabled()) {
        timer_.stop();
        return;
    }
    // Outside the button the timer runs on without stepping, so moving back in with the mouse
    // button held resumes the repeat.
    if (inside_ && knob_ != nullptr) knob_->AddToValue(step_);
}

void CRotaryBtn::mousePressEvent(QMouseEvent* event) {
    CODCheckBox::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    timer_.start();
    inside_ = true;
    if (knob_ != nullptr) knob_->AddToValue(step_);
}

void CRotaryBtn::mouseMoveEvent(QMouseEvent* event) {
    CODCheckBox::mouseMoveEvent(event);
    inside_ = rect().contains(event->position().toPoint());
}

void CRotaryBtn::mouseReleaseEvent(QMouseEvent* event) {
    CODCheckBox::mouseReleaseEvent(event);
    timer_.stop();
}

void CRotaryBtn::hideEvent(QHideEvent* event) {
    timer_.stop();
    CODCheckBox::hideEvent(event);
}

// --- CRotaryEdit --------------------------------------------------------

CRotaryEdit::CRotaryEdit(QWidget* parent) : QLineEdit(parent) {
    // Backspace, Delete, cut, paste and undo change the text without a
    // printable key; they must be committed on leaving like typed digits.
    connect(this, &QLineEdit::textEdited, this, [this] { typed_ = true; });
}

bool CRotaryEdit::KnobEnabled() const { return knob_ == nullptr || knob_->Enabled(); }

namespace {

// The value a committed text stands for, before the knob's clamping.
int typed_number(const QString& text) {
    // Like atoi: the leading decimal number counts, so "99.5" is 99 and "150%"
    // 150, and a text without one is 0. Saturated into 0..32767 so that a long
    // number lands on the maximum and a negative one on the minimum, instead of
    // wrapping through the knob's 16-bit value.
    const long parsed = std::strtol(text.toUtf8().constData(), nullptr, 10);
    // 0x7FFF is the largest number without bit 15, which the knob reads as negative: 40000 becomes
    // 32767 and then the maximum, not the minimum.
    return static_cast<int>(std::clamp(parsed, 0L, 0x7FFFL));
}

}  // namespace

void CRotaryEdit::Commit() {
    // Cleared first, so that the focus change after Enter does not commit a second time.
    typed_ = false;
    if (knob_ == nullptr) return;
    knob_->SetValue(typed_number(text()));
    // An unchanged value is not shown again by the knob; the field must not
    // keep a text ("99.5", "") that differs from what the machine uses.
    knob_->ShowValue();
}

void CRotaryEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Commit();
        if (QWidget* main = window()) main->setFocus();
        return;
    }
    const QString typed = event->text();
    if (typed.isEmpty() || !typed[0].isPrint()) return QLineEdit::keyPressEvent(event);
    typed_ = true;
    const QChar c = typed[0];
    if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
        // Steps from the knob's value, not from uncommitted text: with the knob at 100 and "80"
        // typed, plus asks for 101.
        if (knob_ != nullptr) knob_->AddToValue(c == QLatin1Char('+') ? 1 : -1);
        return;
    }
    if (c.isLetter()) return;
    QLineEdit::keyPressEvent(event);
}

void CRotaryEdit::focusInEvent(QFocusEvent* event) {
    typed_ = false;
    // The field itself stays enabled when the knob is disabled, so it hands the focus on to keep
    // typing out.
    if (!KnobEnabled()) {
        if (QWidget* main = window()) main->setFocus();
        return;
    }
    QLineEdit::focusInEvent(event);
}

void CRotaryEdit::focusOutEvent(QFocusEvent* event) {
    if (typed_) Commit();
    QLineEdit::focusOutEvent(event);
}

void CRotaryEdit::contextMenuEvent(QContextMenuEvent* event) {
    if (KnobEnabled()) QLineEdit::contextMenuEvent(event);
}

// --- CRotaryWnd ---------------------------------------------------------

CRotaryWnd::CRotaryWnd(int minimum, int maximum, QObject* parent)
    : QObject(parent), minimum_(minimum), maximum_(maximum) {}

void CRotaryWnd::Subclass(RotaryKnob* knob) {
    knob_ = knob;
    knob_->SetOwner(this);
}

void CRotaryWnd::Attach(int editId, int firstButtonId, int secondButtonId, int bitmapId) {
    if (knob_ == nullptr) return;
    const QImage face = ui::load_bitmap(bitmapId);
    knob_->SetBitmap(bitmapId, face);
    if (!face.isNull()) knob_->setFixedSize(face.size());
    QWidget* dialog = knob_->parentWidget();
    first_ = ui::find_control_as<CRotaryBtn>(dialog, firstButtonId);
    second_ = ui::find_control_as<CRotaryBtn>(dialog, secondButtonId);
    edit_ = ui::find_control_as<CRotaryEdit>(dialog, editId);
    if (first_ != nullptr) {
        first_->AttachBitmaps(firstButtonId, kUpNormal, kUpDown, 0, 0);
        first_->Bind(this);
    }
    if (second_ != nullptr) {
        second_->AttachBitmaps(secondButtonId, kDownNormal, kDownDown, 0, 0);
        second_->Bind(this);
    }
    if (edit_ != nullptr) edit_->Bind(this);
    // The controls are bound by now, so a value clamped here already shows in the field.
    knob_->SetMinimum(minimum_);
    knob_->SetMaximum(maximum_);
    // Needed when the value was already in range: with 0..200 the default 100 stays, the setters
    // report nothing, and the field would keep its old text.
    OnSetValue(knob_->Value());
}

void CRotaryWnd::OnSetValue(int value) {
    OnValueChanged(value);
    // Reads the knob again, so a value changed inside OnValueChanged is the one shown.
    ShowValue();
}

void CRotaryWnd::ShowValue() {
    if (edit_ == nullptr) return;
    edit_->setText(QString::number(Value()));
    // With the number selected, the next typed digit replaces it.
    edit_->selectAll();
}

void CRotaryWnd::Picture(int knobBitmap, int up, int upDown, int down, int downDown) {
    if (knob_ != nullptr) knob_->SetBitmap(knobBitmap, ui::load_bitmap(knobBitmap));
    if (first_ != nullptr) first_->AttachBitmaps(ui::control_id(first_), up, upDown, 0, 0);
    if (second_ != nullptr) second_->AttachBitmaps(ui::control_id(second_), down, downDown, 0, 0);
}

int CRotaryWnd::Enable(bool enable) {
    if (enable == enabled_) return 1;
    enabled_ = enable;
    if (enable) {
        Picture(kKnobEnabled, kUpNormal, kUpDown, kDownNormal, kDownDown);
    } else {
        Picture(kKnobDisabled, kUpNormalOff, kUpDownOff, kDownNormalOff, kDownDownOff);
    }
    // The edit field is left out, as it checks Enabled() itself. A button disabled while held
    // stops its timer at the next tick.
    for (QWidget* control :
         {static_cast<QWidget*>(knob_), static_cast<QWidget*>(first_), static_cast<QWidget*>(second_)}) {
        if (control != nullptr) control->setEnabled(enable);
    }
    if (knob_ != nullptr) knob_->update();
    return 0;
}

// At 0 a step of -1 wraps to 65535, which the knob takes as negative and turns into the minimum.
int CRotaryWnd::AddToValue(int step) { return SetValue(static_cast<std::uint16_t>(Value() + step)); }

int CRotaryWnd::SetValue(int value) { return knob_ != nullptr ? knob_->SetValue(value) : 0; }

int CRotaryWnd::Value() const { return knob_ != nullptr ? knob_->Value() : 0; }
