/*
 * Keeps one text with its colours and font and paints it on the button. A flag tells whether a
 * message or the idle text is showing, and the public setters use it to decide if anything has to
 * change. A change stores the text and picks the font, then fits the text to the box; painting
 * draws that fitted result, which a resize works out anew.
 */
#include "control/panels/run_bar/btn_message.h"

#include <QPainter>
#include <cstdio>

namespace {

constexpr std::array<long, 4> kDefaultFore = {0, 0, 0, 65535};
// The fourth pair is the loud one: 65535 is yellow (255, 255, 0) on 255, red.
constexpr std::array<long, 4> kDefaultBack = {15332343, 8454143, 7895295, 255};

}  // namespace

CBtnMessage::CBtnMessage(QWidget* parent) : QAbstractButton(parent) {
    for (int i = 0; i < 4; ++i) {
        fore_[i] = FromColorRef(kDefaultFore[i]);
        backs_[i] = FromColorRef(kDefaultBack[i]);
    }
    text_ = fore_[0];
    back_ = backs_[0];
}

QColor CBtnMessage::FromColorRef(long value) {
    // Red is the lowest byte: 8454143 is 0x80FFFF and gives (255, 255, 128).
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

std::optional<std::array<long, 4>> CBtnMessage::ParseColours(const std::string& text) {
    std::array<long, 4> v{};
    // %li also reads hexadecimal with 0x and octal with a leading 0, so "010" counts as 8.
    if (std::sscanf(text.c_str(), "%li,%li,%li,%li", &v[0], &v[1], &v[2], &v[3]) != 4) return std::nullopt;
    return v;
}

void CBtnMessage::LoadColours(const std::string& foreText, const std::string& backText) {
    // Each list falls back on its own, so a bad one does not discard the other. The colours in use
    // change at the next Show.
    const auto fore = ParseColours(foreText).value_or(kDefaultFore);
    const auto back = ParseColours(backText).value_or(kDefaultBack);
    for (int i = 0; i < 4; ++i) {
        fore_[i] = FromColorRef(fore[i]);
        backs_[i] = FromColorRef(back[i]);
    }
}

void CBtnMessage::Show(const QString& text, int colourIndex) {
    const int index = colourIndex < 0 || colourIndex > 3 ? 0 : colourIndex;
    shown_ = text;
    text_ = fore_[index];
    back_ = backs_[index];
    twoLines_ = text.contains('\n');
    if (font_ && fontTwoLines_ != twoLines_) font_.reset();
    if (!font_) {
        // The font fills the button: one line or two.
        QFont font("Arial");
        const int h = height();
        // At a height of 34 one line gets 11 points and two lines about 8.7. The floor of 1 keeps
        // the size valid on a very low button.
        font.setPointSizeF(std::max(1.0, twoLines_ ? (h - 8) / 3.0 : (h - 12) / 2.0));
        font_ = font;
        fontTwoLines_ = twoLines_;
    }
    ++changes_;
    Refit();
    update();
}

QRect CBtnMessage::TextBox() const { return rect().adjusted(2, 1, -2, -1); }

void CBtnMessage::Refit() {
    fitted_ = fit_message(shown_, font_ ? *font_ : font(), TextBox());
    setToolTip(fitted_.shortened ? shown_ : QString());
}

void CBtnMessage::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    Refit();
}

void CBtnMessage::SetMessage(const QString& text, int colourIndex) {
    // The colour index is not compared: the same text in another colour counts as a repeat.
    if (messageShown_ && text == shown_) return;
    Show(text, colourIndex);
    messageShown_ = true;
}

void CBtnMessage::ShowDefault(bool force) {
    if (!messageShown_ && !force) return;
    Show(default_, 0);
    messageShown_ = false;
}

void CBtnMessage::SetText(const QString& text) {
    default_ = text;
    // While a message stands the new idle text is only stored; ShowDefault brings it up later.
    if (!messageShown_) Show(default_, 0);
}

void CBtnMessage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.fillRect(r.adjusted(1, 1, -1, -1), back_);
    p.setPen(text_);
    p.setFont(fitted_.font);
    p.drawText(TextBox(), fitted_.flags, fitted_.text);
}
