#pragma once
// The drawing viewport: a world-to-device view drawn on a painter with a
// 16-colour palette and solid or dotted one-pixel pens, in nested drawing
// brackets.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <memory>
#include <optional>

#include "Turnkit/curves/view.h"
#include "Turnkit/drawing/painter_context.h"
#include "Turnkit/drawing/palette.h"

namespace turnkit {

class CViewport {
public:
    CViewport();
    ~CViewport();
    CViewport(const CViewport&) = delete;
    CViewport& operator=(const CViewport&) = delete;

    // A view of the window's size (or `device_size` when there is no window)
    // fitted to `world`; false when the view cannot be made.
    bool attach(QImage* window, QSize device_size, const Box& world, int background);

    // Brackets: on the owner window, or on a painter the caller owns.
    bool begin_drawing();
    bool begin_drawing(QPainter& painter);
    void end_drawing();

    int set_colour(int index);
    int colour() const { return colour_; }
    int contrast_colour(int index, bool use) const;
    void set_dotted(bool dotted) { dotted_ = dotted; }
    void set_monochrome(bool monochrome) { monochrome_ = monochrome; }
    int background() const { return background_; }

    void move_to(Vec2 world);
    void line_to(Vec2 world);
    void draw_curve(const Curve* curve);

    // The device size becomes the rectangle's right and bottom (the whole
    // window when none), and the window is fitted to `world`.
    bool set_device_rect_and_window(const Box& world, std::optional<QRect> rect);

    View* view() { return view_.get(); }
    const View* view() const { return view_.get(); }

private:
    QPen pen_for(int index) const;

    struct ViewDeleter {
        void operator()(View* view) const { view_free(view); }
    };
    std::unique_ptr<View, ViewDeleter> view_;
    QImage* window_ = nullptr;
    int nesting_ = 0;
    std::unique_ptr<QPainter> own_painter_;
    QPainter* painter_ = nullptr;
    std::unique_ptr<PainterContext> context_;
    QPen previous_pen_;
    int colour_ = 0;
    bool dotted_ = false;
    bool monochrome_ = false;
    int background_ = 8;
};

}  // namespace turnkit
