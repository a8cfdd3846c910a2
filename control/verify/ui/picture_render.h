#pragma once
// The centre-line picture drawn into an image: the same lines and marker the
// verification window draws with OpenGL, for verifyncp and for checks.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <string>

#include "control/verify/centerline_player.h"

namespace verify {

// A window of a fixed size with nothing on a screen: pictures drawn into
// images and replays without a window.
class ImageWindow : public PlayerWindow {
public:
    ImageWindow(int w, int h) : w_(w), h_(h) {}
    int ClientWidth() const override { return w_; }
    int ClientHeight() const override { return h_; }
    void Invalidate(int, int, int, int) override {}

private:
    int w_, h_;
};

// A Windows colour value (red in the low byte) as a Qt colour.
QColor colour_of(uint32_t windowsColour);
QColor pen_colour(const VerifySetupCLine& colours, PenKind pen);

// Draws the player's picture (background, lines, marker) into `image`.
void paint_picture(const CCenterLinePlayer& player, QImage& image);
void paint_picture(const CCenterLinePlayer& player, QPainter& painter, const QRect& area);

// Replays a recording with the default settings into a picture of the given
// size, fitted as the window fits it, and saves it (PNG by the name).
bool render_recording(const std::string& recordPath, const std::string& imagePath, int width, int height,
                      std::string& error);

}  // namespace verify
