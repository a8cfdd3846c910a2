/*
 * Paints a player's centre-line picture with QPainter and can turn a whole recording into an image
 * file. render_recording feeds the recording to a player opened on an ImageWindow, and
 * paint_picture then draws from one snapshot: background, lines in their stored order, marker
 * last, so later strokes cover earlier ones. Any failure ends render_recording with false and a
 * text in `error`.
 */
#include "control/verify/ui/picture_render.h"

#include <QPainter>
#include <QPen>

#include "control/verify/verify_recorder.h"
#include "control/verify/verify_session.h"

namespace verify {

// 0xFF8000 gives red 0, green 128, blue 255; shaded() in the solid drawing reads its colours the
// other way round.
QColor colour_of(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QColor pen_colour(const VerifySetupCLine& colours, PenKind pen) {
    switch (pen) {
    case PEN_TOOL: return colour_of(colours.toolColor);
    case PEN_FEED: return colour_of(colours.linearColor);
    case PEN_RAPID: return colour_of(colours.rapidColor);
    default: return colour_of(colours.stockColor);
    }
}

void paint_picture(const CCenterLinePlayer& player, QImage& image) {
    QPainter p(&image);
    paint_picture(player, p, image.rect());
}

void paint_picture(const CCenterLinePlayer& player, QPainter& p, const QRect& area) {
    const PictureSnapshot s = player.Snapshot(~uint64_t{0}, 0);
    p.fillRect(area, colour_of(s.colours.bkColor));
    // The background is filled before this test, so an invalid snapshot still leaves a plain
    // picture, not stale pixels.
    if (!s.valid) return;
    for (const PixelLine& line : s.lines) {
        // Width 0 is a cosmetic pen: one pixel wide whatever transform the painter carries.
        QPen pen(pen_colour(s.colours, line.pen), 0);
        if (line.pen == PEN_RAPID) pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.drawLine(line.from.x, line.from.y, line.to.x, line.to.y);
    }
    if (s.marker.shown) {
        p.setPen(QPen(colour_of(s.colours.toolColor), 0));
        p.drawLine(s.marker.tip.x, s.marker.tip.y, s.marker.top.x, s.marker.top.y);
    }
}

bool render_recording(const std::string& recordPath, const std::string& imagePath, int width, int height,
                      std::string& error) {
    CFileRecorder recorder(nullptr, recordPath, true);
    if (!recorder.OpenExisting()) {
        error = "cannot open " + recordPath;
        return false;
    }
    ImageWindow window(width, height);
    VerifySettings settings;
    settings.viewOrigin = {width / 2.0, height / 2.0, 1};
    // With relativeScale 1, height 600 and stockSize[0] 4 the scale is 150.
    settings.viewScale = settings.relativeScale * height / settings.stockSize[0];
    CCenterLinePlayer player;
    player.CopySetup(settings);
    player.Open(&window);
    double position[3] = {settings.initialToolPos[0], settings.initialToolPos[1], settings.initialToolPos[2]};
    int64_t at = 0;
    // Returning here leaves no image file, whereas replay_solid still saves its picture after a
    // stopped replay.
    if (!recorder.ReplayAll(&player, position, at)) {
        error = recordPath + ": damaged record at offset " + std::to_string(at);
        return false;
    }
    QImage image(width, height, QImage::Format_RGB32);
    paint_picture(player, image);
    if (!image.save(QString::fromStdString(imagePath))) {
        error = "cannot write " + imagePath;
        return false;
    }
    return true;
}

}  // namespace verify
