#pragma once
// The program's tool bars. CToolBarEx keeps its button pictures in image
// lists (normal, hot, disabled) cut from one bitmap each, and keeps clicks
// on its edge and its gaps from starting a drag. CMyToolBar is the main
// frame's tool bar: dropped at the end of a dock row it docks again where it
// fits.

#include <QIcon>
#include <QPixmap>
#include <QToolBar>
#include <functional>
#include <vector>

class CToolBarEx : public QToolBar {
    Q_OBJECT
public:
    enum ImageList { kNormal = 0, kHot = 1, kDisabled = 2 };

    explicit CToolBarEx(const QString& title, QWidget* parent = nullptr);

    // Takes over a list of button pictures (set_toolbar_image_lists).
    void SetImageList(ImageList which, std::vector<QPixmap> images);
    const std::vector<QPixmap>& Images(ImageList which) const { return images_[which]; }
    // The picture at `index` of the lists as one icon (hot: active, disabled: disabled).
    QIcon ButtonIcon(int index) const;
    // Adds a plain button with a command id and a picture of the lists; the
    // button's clicks come out as commandTriggered.
    QAction* AddButton(unsigned command, int image, const QString& tip = QString());
    QAction* ButtonFor(unsigned command) const;

    // True when a left click at `pos` (the bar's coordinates) gets no
    // handling: within 3 pixels of the edge or on a separator.
    bool IgnoresClickAt(const QPoint& pos) const;

signals:
    void commandTriggered(unsigned command);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::vector<QPixmap> images_[3];
};

class CMyToolBar : public CToolBarEx {
    Q_OBJECT
public:
    explicit CMyToolBar(const QString& title, QWidget* parent = nullptr);

    // Dropped with `pos` (the main window's coordinates) within 5 pixels of
    // the end of its dock row, the bar is taken out of the row and docked
    // again; 1 when it was, 0 when nothing was done (floating, no main
    // window, not at the row end).
    int RedockAtRowEnd(const QPoint& pos);
    // While this answers true (the frame restores its layout) moves are
    // left alone.
    void SetLayoutRestoring(std::function<bool()> restoring) { restoring_ = std::move(restoring); }

protected:
    bool event(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void OnDocked(bool floating);

    std::function<bool()> restoring_;
    bool redocking_ = false;
};
