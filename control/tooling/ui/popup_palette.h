#pragma once
// The drop-down palette of the changer's stations under the tool-change
// button: a grid of station pictures and a caption line below them.

#include <QWidget>

#include "control/tooling/ui/palette_layout.h"

class CATCPopDownButton;

class CPopupPalette : public QWidget {
public:
    CPopupPalette(CATCPopDownButton* owner, int stations);

    // Shows the palette below (or above) the point, inside the screen.
    void ShowAt(QPoint at, bool below);
    void SetCaption(const QString& text);
    QString Caption() const { return caption_; }
    const PaletteLayout& Layout() const { return layout_; }
    // Closes once: with the station, or -1 for no choice.
    void CloseWith(int station);
    int Highlighted() const { return highlighted_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CATCPopDownButton* owner_;
    PaletteLayout layout_;
    QString caption_;
    int highlighted_ = -1;
    int hovered_ = -2;
    bool closed_ = false;
};
