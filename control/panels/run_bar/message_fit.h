#pragma once
// How a message fits the message bar's button: on one line when it can,
// else wrapped at word boundaries over as many lines as the button holds,
// with a smaller font when needed; only a text that fits in no way is
// shortened, after its last whole word, with an ellipsis (the caller then
// offers the whole text as a tool tip). No word is ever cut.

#include <QFont>
#include <QRect>
#include <QString>

struct FittedMessage {
    QFont font;
    QString text;   // as drawn
    int flags = 0;  // for QPainter::drawText
    bool shortened = false;
};

// The smallest font the bar uses before it shortens a text.
inline constexpr double kMessageMinPointSize = 7.0;

FittedMessage fit_message(const QString& text, const QFont& font, const QRect& box);
