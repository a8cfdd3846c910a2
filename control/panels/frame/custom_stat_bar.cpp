/*
 * Lays out, paints and answers the mouse for a row of status panes. SetPanes records the ids,
 * styles and widths; Layout turns them into rectangles for the bar's current size whenever
 * painting, hit testing or a partial repaint needs them, so no rectangles are stored. A pane is
 * addressed by its index, while its id names its string and its tool tip. Lookups outside the row
 * return -1, empty text or style 0, which lets the mouse handlers pass on a miss.
 */
#include "control/panels/frame/custom_stat_bar.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>
#include <QToolTip>
#include <qdrawutil.h>

#include "control/panels/frame/frame_ids.h"
#include "control/services/common/string_table.h"
#include "control/services/language/ini_file.h"
#include "control/services/language/line_breaks.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"
#include "ui/text/qt_strings.h"

namespace {

constexpr int kOuterMargin = 2;  // around the row of panes
constexpr int kPaneGap = 2;
constexpr int kTextMargin = 3;  // inside a pane's border

// Double-click commands by pane index: home the machine, go to line, lock file.
constexpr unsigned kDoubleClickCommands[8] = {0, 32855, 0, 0, 32832, 32781, 0, 0};

int quarter_screen_width() {
    // Without a screen the width falls back to 200; a 1920-pixel screen gives 480.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size().width() / 4 : 200;
}

}  // namespace

CCustomStatBar::CCustomStatBar(QWidget* parent) : QStatusBar(parent) {
    // Tips appear even while the window is inactive.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setMouseTracking(true);
}

int CCustomStatBar::SetPanes(std::span<const int> paneIds, std::span<const ToolTipPair> pairs) {
    panes_.clear();
    int result = 1;
    for (const int id : paneIds) {
        Pane pane;
        pane.id = id;
        if (id == panels::ID_PANE_MESSAGE) {
            pane.width = quarter_screen_width();
            // Only a leading message pane stretches; further along the row it keeps its
            // quarter-screen width.
            if (panes_.empty()) pane.style = SBPS_NOBORDERS | SBPS_STRETCH;
        } else {
            const std::string sizing = shell::res_string_raw(static_cast<unsigned>(id));
            if (sizing.empty()) result = 0;
            pane.text = ui::qt_text(sizing);  // shown until the pane's owner sets its text
            // Measured once in the current font: text set later does not widen the pane and is
            // clipped when painted.
            pane.width = fontMetrics().horizontalAdvance(pane.text);
        }
        panes_.push_back(pane);
    }
    pairs_.assign(pairs.begin(), pairs.end());
    updateGeometry();
    update();
    return result;
}

int CCustomStatBar::PaneId(int index) const {
    return index >= 0 && index < PaneCount() ? panes_[static_cast<size_t>(index)].id : -1;
}

int CCustomStatBar::CommandToIndex(int paneId) const {
    for (int i = 0; i < PaneCount(); ++i)
        if (panes_[static_cast<size_t>(i)].id == paneId) return i;
    return -1;
}

QString CCustomStatBar::PaneText(int index) const {
    return index >= 0 && index < PaneCount() ? panes_[static_cast<size_t>(index)].text : QString();
}

void CCustomStatBar::SetPaneText(int index, const QString& written) {
    // A pane holds one line: its line breaks are painted as blanks.
    const QString text = ui::qt_text(shell::with_line_breaks(ui::std_text(written)));
    // Compared after conversion, so writing the same text again causes no repaint.
    if (index < 0 || index >= PaneCount() || panes_[static_cast<size_t>(index)].text == text) return;
    panes_[static_cast<size_t>(index)].text = text;
    update(PaneRect(index));
}

unsigned CCustomStatBar::PaneStyle(int index) const {
    return index >= 0 && index < PaneCount() ? panes_[static_cast<size_t>(index)].style : 0;
}

void CCustomStatBar::SetPaneStyle(int index, unsigned style) {
    if (index < 0 || index >= PaneCount() || panes_[static_cast<size_t>(index)].style == style) return;
    panes_[static_cast<size_t>(index)].style = style;
    // The stretch flag can move the other panes, so the whole bar is repainted.
    update();
}

void CCustomStatBar::SetPaneEnabled(int index, bool enabled) {
    const unsigned style = PaneStyle(index);
    SetPaneStyle(index, enabled ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED));
}

// An index outside the row has style 0 and so counts as enabled.
bool CCustomStatBar::PaneEnabled(int index) const { return (PaneStyle(index) & SBPS_DISABLED) == 0; }

// At width 800 without a grip, a stretching first pane and a second of text width 40 give: right
// 798, fixed 40 + 6 + 2 = 48, spare 748. The first is 746 wide at x 2, the second 46 wide at x
// 750. The sum assumes at most one stretching pane, as each would take all of the spare width.
std::vector<QRect> CCustomStatBar::Layout() const {
    std::vector<QRect> rects(panes_.size());
    // A visible size grip takes its width off the right end of the row.
    const QSizeGrip* grip = findChild<QSizeGrip*>();
    const int gripWidth = grip && grip->isVisible() ? grip->width() : 0;
    const int right = width() - kOuterMargin - gripWidth;
    const int top = kOuterMargin;
    const int height = this->height() - 2 * kOuterMargin;

    int fixed = 0;
    for (const Pane& pane : panes_)
        if (!(pane.style & SBPS_STRETCH)) fixed += pane.width + 2 * kTextMargin + kPaneGap;
    const int spare = std::max(0, right - kOuterMargin - fixed);

    int x = kOuterMargin;
    for (size_t i = 0; i < panes_.size(); ++i) {
        const Pane& pane = panes_[i];
        const int w = (pane.style & SBPS_STRETCH) ? spare - kPaneGap : pane.width + 2 * kTextMargin;
        // A bar too narrow for the fixed panes leaves the stretching pane at width 0 rather than
        // negative.
        rects[i] = QRect(x, top, std::max(0, w), height);
        x += std::max(0, w) + kPaneGap;
    }
    return rects;
}

QRect CCustomStatBar::PaneRect(int index) const {
    if (index < 0 || index >= PaneCount()) return {};
    return Layout()[static_cast<size_t>(index)];
}

// A point in a gap or margin belongs to no pane and gives -1.
int CCustomStatBar::PaneIndexFromPoint(const QPoint& point) const {
    const std::vector<QRect> rects = Layout();
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(point)) return static_cast<int>(i);
    return -1;
}

int CCustomStatBar::PaneFromPoint(const QPoint& point) const { return PaneId(PaneIndexFromPoint(point)); }

int CCustomStatBar::ToolHitTest(const QPoint& point, QRect* toolRect) const {
    const int index = PaneIndexFromPoint(point);
    if (index < 0) return -1;
    if (toolRect) *toolRect = PaneRect(index);
    const int id = PaneId(index);
    for (const ToolTipPair& pair : pairs_)
        if (pair.paneId == id) return static_cast<int>(pair.stringId);
    return id;
}

QString CCustomStatBar::ToolTipText(int toolId) {
    // Covers both -1, a point outside the panes, and 0, the message pane's id, so neither shows a
    // tip.
    if (toolId <= 0) return {};
    shell::INIFile ini;
    ini.SetSection("HintText");
    std::string tip;
    ini.TranslateCommandPrompt(static_cast<unsigned>(toolId), tip, 1);
    return ui::qt_text(tip);
}

// The bound 8 is the table's length; the entries follow the order of the panes given to SetPanes.
unsigned CCustomStatBar::DoubleClickCommand(int index) {
    return index >= 0 && index < 8 ? kDoubleClickCommands[index] : 0;
}

QString CCustomStatBar::EmptyLinePaneText() { return QString::asprintf("%6ld : %6ld", 0L, 0L); }

QSize CCustomStatBar::sizeHint() const {
    return {QStatusBar::sizeHint().width(), fontMetrics().height() + 2 * (kOuterMargin + kTextMargin)};
}

// A minimum width of 0 lets the window become narrower than its panes.
QSize CCustomStatBar::minimumSizeHint() const { return {0, sizeHint().height()}; }

bool CCustomStatBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Limits the tip to the pane: it goes away once the cursor leaves this rectangle.
        QRect rect;
        const QString tip = ToolTipText(ToolHitTest(help->pos(), &rect));
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this, rect);
        return true;
    }
    return QStatusBar::event(event);
}

void CCustomStatBar::mouseDoubleClickEvent(QMouseEvent* event) {
    const unsigned command = DoubleClickCommand(PaneIndexFromPoint(event->position().toPoint()));
    if (command != 0) ui::send_window_message(window(), ui::WM_COMMAND, ui::make_wparam(command, 0), 0, this);
    event->accept();
}

void CCustomStatBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const std::vector<QRect> rects = Layout();
    for (size_t i = 0; i < panes_.size(); ++i) PaintPane(painter, panes_[i], rects[i]);
}

void CCustomStatBar::PaintPane(QPainter& painter, const Pane& pane, const QRect& rect) const {
    const bool disabled = (pane.style & SBPS_DISABLED) != 0;
    // A copy, so the replacement below leaves the stored text ready for when the pane is enabled
    // again.
    QString text = pane.text;
    if (disabled && pane.id == panels::ID_INDICATOR_LINE) {
        // No file: the line position reads zero of zero, greyed.
        painter.fillRect(rect, palette().color(QPalette::Button));
        text = EmptyLinePaneText();
    }
    if (!(pane.style & SBPS_NOBORDERS)) qDrawShadePanel(&painter, rect, palette(), !(pane.style & SBPS_POPOUT), 1);
    painter.setPen(palette().color(disabled ? QPalette::Disabled : QPalette::Active, QPalette::WindowText));
    // The painter serves the whole row; restoring it drops this pane's clip before the next one is
    // drawn.
    painter.save();
    const QRect textRect = rect.adjusted(kTextMargin, 1, -kTextMargin, -1);
    painter.setClipRect(textRect);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, text);
    painter.restore();
}
