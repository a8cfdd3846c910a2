#pragma once
// The logo window: a borderless window that shows a picture centred on a
// plain background. The main frame makes it hidden with its operator windows
// and keeps its placement with the layout.

#include <QDialog>
#include <QImage>
#include <functional>

class CDlgLogo : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 305;
    static constexpr int kLogoBitmap = 306;
    static constexpr QRgb kBackground = qRgb(212, 208, 200);

    // Loads bitmap 306 (drawn by the program when no resource gives one).
    explicit CDlgLogo(QWidget* parent = nullptr);

    // Takes the picture, sizes the window to it plus 4 pixels each way and
    // repaints; 0 when the picture is empty.
    int SetBitmap(const QImage& image);
    const QImage& Bitmap() const { return bitmap_; }
    // Called with the layout message's save flag (1 save, 0 restore).
    std::function<void(bool save)> onSaveLayout;

public slots:
    // A modeless window must not close on Escape.
    void reject() override {}

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage bitmap_;
};

// The logo picture, 800 x 500 at 24 bits per pixel.
QImage draw_logo_picture();
