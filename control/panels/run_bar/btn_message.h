#pragma once
// The message button of the message bar: one or two lines of text on one of
// four colour schemes ([Display] "MsgForeColors" / "MsgBackColors"), or the
// bar's default (idle) text.

#include <QAbstractButton>
#include <QFont>
#include <QString>
#include <array>
#include <optional>

#include "control/panels/run_bar/message_fit.h"

class CBtnMessage : public QAbstractButton {
    Q_OBJECT
public:
    explicit CBtnMessage(QWidget* parent = nullptr);

    // Reads the colour schemes: four numbers "r + 256 g + 65536 b" each.
    void LoadColours(const std::string& foreKey, const std::string& backKey);
    void SetMessage(const QString& text, int colourIndex);
    void ShowDefault(bool force);
    // The idle text; shown unless a message is displayed.
    void SetText(const QString& text);

    QString Shown() const { return shown_; }
    bool MessageShown() const { return messageShown_; }
    bool TwoLines() const { return twoLines_; }
    QColor TextColour() const { return text_; }
    QColor BackColour() const { return back_; }
    // How often the text changed (a repeat of the text shown changes nothing).
    int Changes() const { return changes_; }

    static QColor FromColorRef(long value);
    // "%li,%li,%li,%li": all four numbers or nothing.
    static std::optional<std::array<long, 4>> ParseColours(const std::string& text);

    // The text as drawn: whole, wrapped or (shortened) with the whole text
    // as the tool tip.
    const FittedMessage& Fitted() const { return fitted_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Show(const QString& text, int colourIndex);
    QRect TextBox() const;
    void Refit();

    QString shown_;
    QString default_;
    std::array<QColor, 4> fore_;
    std::array<QColor, 4> backs_;
    QColor text_;
    QColor back_;
    bool messageShown_ = false;
    bool twoLines_ = false;
    std::optional<QFont> font_;
    bool fontTwoLines_ = false;
    int changes_ = 0;
    FittedMessage fitted_;
};
