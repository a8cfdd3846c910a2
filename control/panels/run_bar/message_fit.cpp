/*
 * Chooses how to draw a text in a box by trying layouts from best to worst. fit_message measures
 * one line at the given font, then wraps the text at ever smaller sizes, and last drops trailing
 * words at the smallest size tried. Font, text and flags of the result belong together: the fit
 * holds only when all three are used.
 */
#include "control/panels/run_bar/message_fit.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QStringList>

namespace {

constexpr int kWrapFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;
constexpr int kLineFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
constexpr double kPointStep = 0.5;
const QString kEllipsis = QStringLiteral("\u2026");

bool fits_wrapped(const QString& text, const QFont& font, const QRect& box) {
    const QFontMetrics metrics(font);
    // The height is practically unlimited here, so the result is the height the wrapped text needs
    // at this width.
    const QRect needed = metrics.boundingRect(QRect(0, 0, box.width(), 1 << 20), kWrapFlags, text);
    if (needed.height() > box.height() || needed.width() > box.width()) return false;
    // A single word wider than the box would be broken inside: not a fit.
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (metrics.horizontalAdvance(word) > box.width()) return false;
    return true;
}

bool fits_line(const QString& text, const QFont& font, const QRect& box) {
    const QFontMetrics metrics(font);
    // A line break rules this layout out, because TextSingleLine would draw it as a space.
    return !text.contains('\n') && metrics.horizontalAdvance(text) <= box.width() && metrics.height() <= box.height();
}

// The longest run of whole leading words that, with the ellipsis, fits.
QString shortened(const QString& text, const QFont& font, const QRect& box) {
    QStringList words = text.split(' ', Qt::SkipEmptyParts);
    while (!words.isEmpty()) {
        const QString candidate = words.join(' ') + kEllipsis;
        if (fits_wrapped(candidate, font, box)) return candidate;
        words.removeLast();
    }
    return kEllipsis;
}

}  // namespace

FittedMessage fit_message(const QString& text, const QFont& font, const QRect& box) {
    if (fits_line(text, font, box)) return {font, text, kLineFlags, false};
    QFont smaller = font;
    for (;;) {
        if (fits_wrapped(text, smaller, box)) return {smaller, text, kWrapFlags, false};
        const double next = smaller.pointSizeF() - kPointStep;
        // From 8 points the sizes tried are 8, 7.5 and 7, as 6.5 is below the minimum. A font
        // sized in pixels reports -1 points and gets a single try.
        if (smaller.pointSizeF() <= 0 || next < kMessageMinPointSize) break;
        smaller.setPointSizeF(next);
    }
    return {smaller, shortened(text, smaller, box), kWrapFlags, true};
}
