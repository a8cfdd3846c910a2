/*
 * Extends QToolBar with buttons that carry a command number and with dead zones at the edges and
 * separators. A triggered button emits commandTriggered with its number, while left presses in a
 * dead zone are swallowed before QToolBar handles them. CMyToolBar adds docking again when the bar
 * is dropped at the end of its row, reached either from Qt's topLevelChanged signal or from a
 * UWM_PLACE_BAR message.
 */
#include "control/panels/toolbars/tool_bar_ex.h"

#include <QAction>
#include <QMainWindow>
#include <QMouseEvent>
#include <QToolButton>

#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace {
constexpr int kEdgeMargin = 3;    // a click this close to the bar's edge is not a press
constexpr int kRowEndMargin = 5;  // a drop this close to the row's end docks again
}  // namespace

CToolBarEx::CToolBarEx(const QString& title, QWidget* parent) : QToolBar(title, parent) {}

void CToolBarEx::SetImageList(ImageList which, std::vector<QPixmap> images) { images_[which] = std::move(images); }

// An index outside a list adds nothing for that mode, so -1 gives an empty icon. Where just the
// normal picture exists, QIcon derives the other modes from it.
QIcon CToolBarEx::ButtonIcon(int index) const {
    QIcon icon;
    const auto add = [&](ImageList list, QIcon::Mode mode) {
        if (index >= 0 && static_cast<size_t>(index) < images_[list].size()) icon.addPixmap(images_[list][index], mode);
    };
    add(kNormal, QIcon::Normal);
    add(kHot, QIcon::Active);
    add(kDisabled, QIcon::Disabled);
    return icon;
}

// The icon is made here, once: image lists set later do not change buttons that already exist.
QAction* CToolBarEx::AddButton(unsigned command, int image, const QString& tip) {
    QAction* action = addAction(ButtonIcon(image), tip);
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] { emit commandTriggered(command); });
    return action;
}

QAction* CToolBarEx::ButtonFor(unsigned command) const {
    // Separators are skipped because their unset data reads as 0 and would match command 0.
    for (QAction* action : actions())
        if (!action->isSeparator() && action->data().toUInt() == command) return action;
    return nullptr;
}

bool CToolBarEx::IgnoresClickAt(const QPoint& pos) const {
    // In a bar 200 pixels wide, x from 0 to 2 and from 197 to 199 is ignored.
    if (pos.x() < kEdgeMargin || pos.y() < kEdgeMargin || pos.x() >= width() - kEdgeMargin ||
        pos.y() >= height() - kEdgeMargin)
        return true;
    QAction* action = actionAt(pos);
    return action && action->isSeparator();
}

void CToolBarEx::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && IgnoresClickAt(event->position().toPoint())) {
        event->accept();
        return;
    }
    QToolBar::mousePressEvent(event);
}

void CToolBarEx::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && IgnoresClickAt(event->position().toPoint())) {
        event->accept();
        return;
    }
    QToolBar::mouseDoubleClickEvent(event);
}

CMyToolBar::CMyToolBar(const QString& title, QWidget* parent) : CToolBarEx(title, parent) {
    connect(this, &QToolBar::topLevelChanged, this, &CMyToolBar::OnDocked);
}

// The position is in the frame's coordinates. Returns 1 when the bar was docked again, and 0 when
// it has no main window, floats, is not docked, or lies short of the end.
int CMyToolBar::RedockAtRowEnd(const QPoint& pos) {
    auto* frame = qobject_cast<QMainWindow*>(parentWidget());
    if (!frame || isFloating() || redocking_) return 0;
    const Qt::ToolBarArea area = frame->toolBarArea(this);
    const bool horizontal = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
    if (area == Qt::NoToolBarArea) return 0;
    const QRect row = frame->rect();
    const bool atEnd = horizontal ? pos.x() >= row.width() - kRowEndMargin : pos.y() >= row.height() - kRowEndMargin;
    if (!atEnd) return 0;
    // Turns away a nested call, should removing and adding the bar lead back here through
    // OnDocked.
    redocking_ = true;
    // The area was read above because the frame forgets it on removal. Removal also hides the bar,
    // hence the show() afterwards.
    frame->removeToolBar(this);
    frame->addToolBar(area, this);
    show();
    redocking_ = false;
    return 1;
}

void CMyToolBar::OnDocked(bool floating) {
    // While the optional restoring_ callback returns true, the bar stays where it was put.
    if (floating || (restoring_ && restoring_())) return;
    // Where the drop put the bar's left (top) edge.
    RedockAtRowEnd(geometry().topLeft());
}

bool CMyToolBar::event(QEvent* event) {
    if (auto* message = ui::WindowMessage::from(event); message && message->message() == ui::UWM_PLACE_BAR) {
        const auto point = message->lParam();
        // The words are cast to signed 16 bits so that positions left of or above the frame stay
        // negative: 0xFFFB becomes -5, not 65531.
        message->setResult(RedockAtRowEnd(
            QPoint(static_cast<int16_t>(ui::low_word(point)), static_cast<int16_t>(ui::high_word(point)))));
        return true;
    }
    return CToolBarEx::event(event);
}

void CMyToolBar::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click is a second press.
    mousePressEvent(event);
}
