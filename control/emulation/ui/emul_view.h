#pragma once
// The panes of the emulation's frame: the base CEmulView (background,
// initial size, relayout broadcast to its keys and knobs), the MDI keypad,
// the machine operator panel and the 3D pane. The CRT pane is
// emul_view_scrn.h.

#include <QWidget>
#include <map>

#include "control/emulation/ui/emul_3d_toolbar.h"
#include "control/emulation/ui/emul_button.h"

namespace emul {

class CEmulDoc;
class CEmulFrame;

class CEmulView : public QWidget {
    Q_OBJECT
public:
    // `initial`: the size of the pane's dialog, which its keys' places
    // refer to.
    CEmulView(CEmulDoc& doc, QSize initial, QWidget* parent = nullptr);

    CEmulDoc& GetDocument() const { return doc_; }
    QRect InitialRect() const { return m_rcInitial; }
    QColor Background() const { return m_crBack; }
    void SetBackground(QColor colour);
    CEmulButton* Key(int id) const;

protected:
    // Makes a key at its place, reporting to the document.
    CEmulButton* AddKey(int id, const QRect& place);
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The frame that sizes the splitters (its m_bSizing), if any.
    CEmulFrame* ParentFrame() const;
    virtual bool RedrawsOnResize() const { return true; }

    std::map<int, CEmulButton*> keys_;

private:
    CEmulDoc& doc_;
    QRect m_rcInitial;
    QColor m_crBack;
};

class CEmulViewDataInput : public CEmulView {
    Q_OBJECT
public:
    explicit CEmulViewDataInput(CEmulDoc& doc, QWidget* parent = nullptr);
};

class CEmulRotary;
class CEmulMpg;

class CEmulViewMachCtl : public CEmulView {
    Q_OBJECT
public:
    explicit CEmulViewMachCtl(CEmulDoc& doc, QWidget* parent = nullptr);
    // Recomputes every lamp; the keys whose lamp changed repaint.
    void UpdateLamps();
    CEmulRotary* FeedKnob() const { return feed_; }
    CEmulMpg* HandWheel() const { return wheel_; }

protected:
    bool event(QEvent* event) override;

private:
    CEmulRotary* feed_ = nullptr;
    CEmulMpg* wheel_ = nullptr;
};

class CEmulView3D : public QWidget {
    Q_OBJECT
public:
    static constexpr int kToolBarWidth = 39;
    // `window3d`: the emulation's second 3D window, null without one; the
    // tool bar beside it drives the 3D control through `toolBar`.
    CEmulView3D(QWidget* window3d, QWidget* parent = nullptr, ControlContext* ctx = nullptr,
                Emul3DToolBarWiring toolBar = {});
    ~CEmulView3D() override;
    bool HasWindow() const { return window3d_ != nullptr; }
    CDlgEmul3DToolBar* ToolBar() const { return toolBar_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* window3d_;
    CDlgEmul3DToolBar* toolBar_ = nullptr;
};

}  // namespace emul
