#pragma once
// A jog arrow: a grey momentary button with an 18 x 18 picture that always
// reports its presses and releases, so that a jog runs exactly while it is
// held.

#include <QImage>

#include "control/panels/buttons/momentary.h"

class CJogBtn : public CMomentaryButton {
    Q_OBJECT
public:
    static constexpr int kImageSize = 18;

    explicit CJogBtn(QWidget* parent = nullptr);

    // Gives the button its id and picture. Returns 1.
    int Attach(int id, const QImage& image);
    int Attach(int id, int bitmapId);

    // 1 when the state changed; every change is reported.
    int SetPressed(int state) override;
    int IsPressed() const { return pressed_; }
    void SetHighlight(int state);
    int IsHighlighted() const { return highlighted_; }

    // The button's face at its current size and state.
    QImage Render() const;
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    int pressed_ = 0;
    int highlighted_ = 0;
};
