#pragma once
// A panel button drawn from pictures: normal, pressed and lit (a lamp or a
// mode that stays on). It acts as a momentary button (see momentary.h);
// with ODS_REPORT_PRESS it also reports each press and release.

#include <QImage>

#include "control/panels/buttons/momentary.h"

enum ODCheckBoxStyle : unsigned {
    ODS_TRANSPARENT = 0x1,    // navy RGB(0, 0, 128) pixels let the background show
    ODS_REPORT_PRESS = 0x2,   // UWM_BUTTON_PRESSED on every press and release
    ODS_NORMAL_CURSOR = 0x4,  // keep the arrow (otherwise the hand)
    ODS_STRETCH = 0x8,        // stretch the picture over the button; keep the button's size
};

class CODCheckBox : public CMomentaryButton {
    Q_OBJECT
public:
    explicit CODCheckBox(QWidget* parent = nullptr);

    // Gives the button its id, pictures and style; sized to the normal
    // picture unless stretched. Returns 1.
    int AttachBitmaps(int id, const QImage& normal, const QImage& down, const QImage& lit, unsigned style);
    // The same with pictures by resource number (0: none).
    int AttachBitmaps(int id, int normalId, int downId, int litId, unsigned style);

    // Lights or darkens the button; repaints only on a change.
    void SetChecked(int lit);
    int IsLit() const { return lit_; }
    // 1 when the state changed (and was reported with ODS_REPORT_PRESS), 0 otherwise.
    int SetPressed(int state) override;
    int IsPressed() const { return pressed_; }
    unsigned Style() const { return style_; }
    QSize BitmapSize() const { return normal_.size(); }
    // The picture the button shows now.
    const QImage& CurrentImage() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage normal_, down_, lit_image_;
    unsigned style_ = 0;
    int lit_ = 0;
    int pressed_ = 0;
};
