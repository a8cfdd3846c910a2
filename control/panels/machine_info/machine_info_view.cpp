/*
 * Receives state changes on the update thread, turns them into text there, and queues the result
 * to the user-interface thread, which alone changes the cells, the time text and the program
 * lines. Program lines take a longer path: a block change only records which lines are wanted, and
 * the next paint reads them from the program. Painting then works from the stored strings, row by
 * row. The bar builds the view, gives it its context and registers it with the observers; the
 * view's destructor takes it off again.
 */
#include "control/panels/machine_info/machine_info_view.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMetaObject>
#include <QPainter>
#include <QStatusTipEvent>
#include <QToolTip>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/parse/program_text.h"
#include "control/panels/observers/info_manager.h"
#include "control/services/common/string_table.h"
#include "control/services/language/ini_file.h"
#include "control/services/language/translate.h"
#include "platform/time/clock.h"
#include "ui/messages/window_message.h"
#include "ui/paint/frame_3d.h"
#include "ui/text/qt_strings.h"

namespace {

const QColor kLabelBack(247, 243, 233);
const QColor kRunTimeBack(56, 86, 145);
const QColor kIdleTimeBack(136, 136, 136);
const QColor kCurrentLine(100, 255, 255);
const QColor kEmptyLine(225, 225, 225);
constexpr int kLeastFontPixels = 6;

// Without the section in the language file the text stays as it came in.
std::string translated(shell::INIFile& ini, bool present, std::string text) {
    if (present) ini.Translate(text);
    return text;
}

// The part clock is restarted with this value and OnRefresh subtracts the stored times from it, so
// both must keep using the same clock.
int present_second() { return static_cast<int>(platform::tick_count() / 1000); }

// A sans-serif font of normal weight whose line (ascent and descent) is
// `lineHeight` pixels: with the height of a unit + 2 the letters fill a row
// and only the leading spills over its edges.
QFont row_font(int lineHeight) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Normal);
    // Starts at the full line height and goes down a pixel at a time until the measured font fits.
    // The floor of 6 also keeps the size valid while the view has no height yet.
    int pixels = std::max(kLeastFontPixels, lineHeight);
    font.setPixelSize(pixels);
    while (pixels > kLeastFontPixels && QFontMetrics(font).height() > lineHeight) font.setPixelSize(--pixels);
    return font;
}

// One part ("prompt" 0, "tip" 1) of a command's string, translated.
QString command_prompt(unsigned command, int part) {
    shell::INIFile ini;
    ini.SetSection("HintText");
    std::string text;
    ini.TranslateCommandPrompt(command, text, part);
    return ui::qt_text(text);
}

struct InfoMenuItem {
    unsigned command;
    const char* text;
};
constexpr InfoMenuItem kMenuItems[] = {{kHideInfoCommand, "&Hide"}, {kDockableInfoCommand, "&Dockable"}};

// Climbs through all the parents, since the bar need not be the direct one. The result is null for
// a view outside a bar, and callers have to test for it.
const CDockFloat* bar_of(const QWidget* view) {
    for (const QWidget* w = view->parentWidget(); w; w = w->parentWidget())
        if (auto* bar = qobject_cast<const CDockFloat*>(w)) return bar;
    return nullptr;
}

}  // namespace

CMachineInfoView::CMachineInfoView(QWidget* parent) : CWndListView(4, LV_NO_ERASE, parent), CInfoDisplay(0xFFFF) {
    // Six units in all: the last row takes three because it holds three program lines, each one
    // unit high.
    SetRowUnits({1, 1, 1, 3});
    setMinimumSize(300, 150);
    // Must come before the first res_string_raw call below, which reads the strings registered
    // here.
    register_machine_info_strings();
    shell::INIFile ini;
    const bool present = ini.SetSection("DlgMachineInfo");
    // The list is split before translation, so each title is looked up by itself and not as one
    // long comma list.
    labels_ = split_info_labels(shell::res_string_raw(machine_info_edition().labelsId));
    for (std::string& label : labels_) label = translated(ini, present, label);
    rapidText_ = translated(ini, present, shell::res_string_raw(IDS_RAPID));
    workText_ = shell::res_string_raw(IDS_WORK);
    shell::translate_app_string(workText_);
    partTimeText_ = "Part Time";
    totalTimeText_ = "Total Time";
    shell::translate_app_string(partTimeText_);
    shell::translate_app_string(totalTimeText_);
}

CMachineInfoView::~CMachineInfoView() {
    // From here on the manager must not call a view that is going away. The pointer is not owned,
    // so the manager has to outlive the view.
    if (observers_) observers_->RemoveDisplay(this);
}

void CMachineInfoView::Post(std::function<void()> work) {
    // A queued call runs later in the view's own thread, in the order posted, and Qt drops it if
    // the view is destroyed first. The work must therefore hold copies of its data, not references
    // to the caller's locals.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void CMachineInfoView::PostCell(int cell, std::string text) {
    Post([this, cell, text = std::move(text)] { SetCell(cell, text); });
}

void CMachineInfoView::SetCell(int cell, const std::string& text) {
    // The comparison is made on the cut text, so a change beyond the sixteenth character causes no
    // repaint.
    const std::string shown = cell_text(text);
    if (cells_[cell] == shown) return;
    cells_[cell] = shown;
    ++cellRepaints_[cell];
    update(CellRect(cell));
}

// Cells run four to a row: cell 6 lies in row 1, column 2. The division drops the remainder, so a
// width of 302 gives cells of 75 pixels and leaves two pixels at the right that belong to no cell.
QRect CMachineInfoView::CellRect(int cell) const {
    const QRect row = GetRowRect(cell / 4);
    const int quarter = width() / 4;
    return QRect(row.left() + (cell % 4) * quarter, row.top(), quarter, row.height());
}

// For a cell 80 pixels wide the label starts at offset 1 and is 38 wide, and the value starts at
// 40 and is 39 wide. The pixels left between them show the ground painted by PaintStart.
std::pair<QRect, QRect> CMachineInfoView::CellBoxes(int cell) const {
    const QRect column = CellRect(cell);
    const int quarter = column.width();
    return {QRect(column.left() + 1, column.top(), quarter / 2 - 2, column.height()),
            QRect(column.left() + quarter / 2, column.top(), quarter / 2 - 1, column.height())};
}

// The first area that holds the point wins. Points in none of them, such as the strip to the right
// of the last cell, get the command and rectangle of the whole view.
unsigned CMachineInfoView::ToolHitTest(const QPoint& point, QRect* toolRect) const {
    const auto hit = [&](const QRect& area, unsigned command) {
        if (toolRect) *toolRect = area;
        return command;
    };
    for (int cell = 0; cell < kInfoCells; ++cell)
        if (CellRect(cell).contains(point)) return hit(CellRect(cell), kCellCommands[cell]);
    if (GetRowRect(2).contains(point)) return hit(GetRowRect(2), kTimeRowCommand);
    if (GetRowRect(3).contains(point)) return hit(GetRowRect(3), kProgramLinesCommand);
    return hit(rect(), kInfoViewCommand);
}

bool CMachineInfoView::Running() const {
    // Loaded once, so the null test and the status call work on the same pointer even if another
    // thread sets a new context between them.
    ControlContext* ctx = ctx_;
    return ctx && ctl_live_status(ctx).HasRunFlags(RUN_RUNNING);
}

int CMachineInfoView::Attach(ControlContext* ctx, int mode) {
    ctx_ = ctx;
    mode_ = mode;
    if (mode == INFO_MODE_RUN && ctx) {
        // A run restarts the part and run times.
        const int now = present_second();
        ctl_restart_part_clock(ctx, now);
        Post([this] {
            // -1 stands for no line, so every real line that is wanted is read again at the next
            // paint rather than kept from before the run.
            fetched_ = {-1, -1, -1};
            timeText_.clear();
            update(GetRowRect(2));
        });
    }
    return 1;
}

int CMachineInfoView::Detach(ControlContext*, int) {
    // The whole view is repainted because the colours of the time row and of the middle program
    // line depend on Running(). The cells keep their last values.
    Post([this] { update(); });
    return 1;
}

void CMachineInfoView::OnToolChanged(int tool) {
    ControlContext* ctx = ctx_;
    PostCell(CELL_TOOL, tool_text(tool));
    // An edition's function takes the place of the diameter altogether. It is called on this
    // thread and gets the context even when that is null.
    if (const auto& toolCell = machine_info_edition().toolCell) {
        PostCell(CELL_DIAMETER, toolCell(ctx, tool));
        return;
    }
    if (ctx) PostCell(CELL_DIAMETER, diameter_text(ctl_tool_diameter(ctx, tool), ctl_live_status(ctx).metric != 0));
}

void CMachineInfoView::OnPassChanged(int pass, int inSubprogram, int) {
    PostCell(CELL_PASS, pass_text(pass, inSubprogram != 0));
}

void CMachineInfoView::OnBlockChanged(int line, int lineCount) {
    PostCell(CELL_BLOCK, block_text(line, lineCount));
    Post([this, line] {
        wanted_ = {line - 1, line, line + 1};
        fetched_ = {-3, -3, -3};
        if (isVisible()) update(GetRowRect(3));
    });
}

void CMachineInfoView::OnPartsChanged(int parts) { PostCell(CELL_PARTS, parts_text(parts)); }
void CMachineInfoView::OnFeedChanged(double feed, int rapid) {
    // rapidText_ is set only in the constructor, so it can be read here on the update thread. The
    // same holds for the other label texts used in these calls.
    PostCell(CELL_FEED, feed_text(feed, rapid, rapidText_));
}
void CMachineInfoView::OnSpindleChanged(double speed) { PostCell(CELL_SPINDLE, spindle_text(speed)); }
void CMachineInfoView::OnCoordSysChanged(int system) { PostCell(CELL_COORD, coord_text(system, workText_)); }

void CMachineInfoView::OnRefresh(ControlContext* ctx) {
    // With a stop code set the time row is left as it is, so it holds the last time shown.
    if (mode_ != INFO_MODE_RUN || !ctx || ctl_live_status(ctx).stopCode != 0) return;
    const int now = present_second();
    // Refreshes may come many times a second; the exchange lets only the first one in each second
    // go on to queue a repaint.
    if (lastSecond_.exchange(now) == now) return;
    // One copy supplies all three values. With now at 100 and the last part ended at 25, the row
    // shows a part time of 01:15.
    const ControlLiveStatus status = ctl_live_status(ctx);
    const std::string text = time_text(now - status.lastPartEnd, now - status.runStartTime, status.partsCount,
                                       partTimeText_, totalTimeText_);
    Post([this, text] {
        timeText_ = text;
        if (isVisible()) update(GetRowRect(2));
    });
}

// Fills the slots whose wanted line differs from the one they hold. Slots already fetched are
// skipped, so their text stays on view after a run ends; a slot filled while nothing runs becomes
// empty.
void CMachineInfoView::FetchProgramLines() {
    ControlContext* ctx = ctx_;
    const bool running = Running();
    for (int i = 0; i < 3; ++i) {
        if (wanted_[i] == fetched_[i]) continue;
        std::string text;
        bool reused = false;
        for (int j = 0; running && j < 3 && !reused; ++j) {
            if (j != i && fetched_[j] == wanted_[i]) {
                text = lines_[j];
                reused = true;
            }
        }
        ProgramText* program = ctl_program(ctx);
        // The neighbours can lie outside the program: with ten lines and index 9 being run, the
        // third slot wants index 10 and stays empty.
        if (!reused && running && program && wanted_[i] >= 0 && wanted_[i] < program->lineCount)
            text = program_line_text(wanted_[i], program_text_line(program, wanted_[i]));
        lines_[i] = text;
        fetched_[i] = wanted_[i];
    }
}

std::array<std::string, 3> CMachineInfoView::ProgramLines() {
    FetchProgramLines();
    return lines_;
}

void CMachineInfoView::resizeEvent(QResizeEvent* event) {
    CWndListView::resizeEvent(event);
    // Finding a font means measuring it several times, so it is done only when the height of a
    // unit has changed, not when just the width has.
    if (UnitHeight() + 2 != fontHeight_) {
        fontHeight_ = UnitHeight() + 2;
        font_ = row_font(fontHeight_);
    }
    update();
}

void CMachineInfoView::PaintStart(QPainter& p) {
    // Has to happen before the rows are drawn, because DrawProgramLines takes its text and colours
    // from lines_.
    FetchProgramLines();
    p.setFont(font_);
    // Stops at the program row, whose three lines fill their own background.
    const QRect top(0, 0, width(), GetRowRect(3).top());
    p.fillRect(top, palette().color(QPalette::Button));
}

void CMachineInfoView::DrawCells(QPainter& p, const QRect&, int firstCell) {
    for (int c = 0; c < 4; ++c) {
        const auto [label, value] = CellBoxes(firstCell + c);
        for (const auto& [box, text] :
             {std::pair{label, labels_[firstCell + c]}, std::pair{value, cells_[firstCell + c]}}) {
            p.fillRect(box, kLabelBack);
            ui::draw_3d_frame(p, box, palette().color(QPalette::Light), palette().color(QPalette::Dark));
            p.setPen(palette().color(QPalette::ButtonText));
            DrawFitted(p, box, QString::fromStdString(text));
        }
    }
}

QFont CMachineInfoView::FittedFont(const QRect& box, const QString& text) const {
    // A narrow view shrinks a long label or value rather than cutting it.
    const int room = box.width() - 4;
    const int needed = QFontMetrics(font_).horizontalAdvance(text);
    // A box too narrow for its margins returns here, before the division below could be given a
    // negative or zero width.
    if (needed <= room || room <= 0) return font_;
    QFont smaller = font_;
    // Scales by the width at hand: a 20 pixel font with room for 34 and a need of 50 becomes 13
    // pixels. Below 6 it shrinks no further, and the text may then be wider than the box.
    smaller.setPixelSize(std::max(kLeastFontPixels, font_.pixelSize() * room / needed));
    return smaller;
}

void CMachineInfoView::DrawFitted(QPainter& p, const QRect& box, const QString& text) {
    p.setFont(FittedFont(box, text));
    p.drawText(box, Qt::AlignCenter, text);
    // The time row and the program lines draw with whatever font the painter holds, so the row
    // font has to be put back.
    p.setFont(font_);
}

void CMachineInfoView::DrawProgramLines(QPainter& p, const QRect& rect) {
    const bool running = Running();
    const int lineHeight = UnitHeight();
    for (int i = 0; i < 3; ++i) {
        const QRect line(rect.left(), rect.top() + i * lineHeight, rect.width(), lineHeight);
        QColor back = lines_[i].empty() ? kEmptyLine : Qt::white;
        // Comes after the choice by content, so during a run the middle line is highlighted even
        // when it is empty.
        if (i == 1 && running) back = kCurrentLine;
        p.fillRect(line, back);
        p.setPen(Qt::black);
        p.drawText(line.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(lines_[i]));
    }
    ui::draw_3d_frame(p, rect, palette().color(QPalette::Dark), palette().color(QPalette::Light));
}

void CMachineInfoView::DrawRow(QPainter& p, const QRect& rect, int row) {
    if (row < 2) {
        // Row 0 draws cells 0 to 3 and row 1 draws cells 4 to 7.
        DrawCells(p, rect, row * 4);
    } else if (row == 2) {
        const bool running = Running();
        p.fillRect(rect, running ? kRunTimeBack : kIdleTimeBack);
        ui::draw_3d_frame(p, rect, palette().color(QPalette::Light), palette().color(QPalette::Dark));
        p.setPen(running ? QColor(Qt::white) : kLabelBack);
        p.drawText(rect, Qt::AlignCenter, QString::fromStdString(timeText_));
    } else {
        DrawProgramLines(p, rect);
    }
}

bool CMachineInfoView::event(QEvent* event) {
    // Handled here because the tip depends on the point under the pointer, while a widget's own
    // tool tip is one fixed text.
    if (event->type() == QEvent::ToolTip) return ShowToolTip(static_cast<QHelpEvent*>(event));
    return CWndListView::event(event);
}

bool CMachineInfoView::ShowToolTip(QHelpEvent* help) {
    QRect area;
    // The area goes on to showText, which lets Qt hide the tip once the pointer leaves that cell
    // or row.
    const unsigned command = ToolHitTest(help->pos(), &area);
    const QString tip = command_prompt(command, 1);
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, this, area);
    // The status bar of the main window shows the prompt.
    QStatusTipEvent prompt(command_prompt(command, 0));
    // Qt hands a status tip event up through the parents as far as the window, so the view needs
    // no pointer to the status bar.
    QCoreApplication::sendEvent(this, &prompt);
    return true;
}

void CMachineInfoView::leaveEvent(QEvent* event) {
    // An empty prompt gives the status bar back its idle prompt.
    QStatusTipEvent idle{QString()};
    QCoreApplication::sendEvent(this, &idle);
    CWndListView::leaveEvent(event);
}

QMenu* CMachineInfoView::MakeContextMenu() {
    auto* menu = new QMenu(this);
    shell::INIFile ini;
    const bool present = ini.SetSection(kInfoMenuSection);
    const CDockFloat* bar = bar_of(this);
    for (const InfoMenuItem& item : kMenuItems) {
        QAction* action = menu->addAction(ui::qt_text(translated(ini, present, item.text)));
        action->setData(item.command);
        if (item.command == kDockableInfoCommand) {
            action->setCheckable(true);
            // The check mark is read once, when the menu is built, so a menu kept for later would
            // show an old state.
            action->setChecked(bar && bar->IsDocked());
        }
        const unsigned command = item.command;
        connect(action, &QAction::triggered, this, [this, command] { SendCommand(command); });
    }
    return menu;
}

void CMachineInfoView::SendCommand(unsigned command) {
    // Posted: hiding or floating the bar must not happen inside the menu's own handler.
    QObject* target = commandTarget ? commandTarget : window();
    ui::post_window_message(target, ui::WM_COMMAND, ui::make_wparam(command, 0), 0, this);
}

void CMachineInfoView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = MakeContextMenu();
    // popup() returns at once, so the menu cannot be a local object and is left to delete itself
    // when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

int CMachineInfoBar::CreateView(ControlContext* ctx, CInfoManager* observers) {
    register_machine_info_strings();
    auto* view = new CMachineInfoView;
    std::string title = shell::res_string_raw(IDS_MACHINE_INFO);
    shell::translate_app_string(title);
    view->resize(240, 180);
    // The context is set before AddDisplay, since calls from the update thread may follow as soon
    // as the view is registered.
    view->SetContext(ctx);
    view->commandTarget = Frame();
    if (observers) {
        view->SetObservers(observers);
        observers->AddDisplay(ctx, view);
    }
    if (!CreateBar(view, BAR_MACHINE_INFO, 1)) {
        // The destructor also takes the view off the observers. view_ is set only after success,
        // so View() does not return the deleted view.
        delete view;
        return 0;
    }
    view_ = view;
    setWindowTitle(QString::fromStdString(title));
    return 1;
}
