/*
 * Draws the spindle's tool on a button and runs the drop-down palette of stations. Status
 * refreshes reduce the changer's state to one atomic number, the current station plus one, and
 * painting looks up the tool from it. A left press opens the palette, which reports hovering, a
 * choice or closing through the On... methods. A choice is passed on as a command; the button
 * itself moves nothing.
 */
#include "control/tooling/ui/atc_pop_down_button.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/services/language/translate.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/tool_library.h"
#include "control/tooling/ui/bmp_atc.h"
#include "control/tooling/ui/popup_palette.h"

namespace {

QString word(const char* english) {
    std::string text = english;
    shell::translate_app_string(text);
    return QString::fromStdString(text);
}

// Gives an empty text when there is no library. The control's metric flag is handed over for the
// wording of the description.
std::string tool_description(int tool) {
    const auto library = app_tool_library();
    if (!library) return {};
    std::string text;
    library->GetTool(tool).GetShortDescription(text, ctl_live_status(ctl_get_context()).metric);
    return text;
}

}  // namespace

// With station 3 displayed and holding tool 7, hovering over 3 gives "Remove Tool 7" and the
// description on a second line; hovering over another station gives "Insert". All four parts go
// into one arg call, so a "%1" inside a description is not expanded again.
QString atc_palette_caption(int stationPlusOne, int displayedStation, int tool, const std::string& description) {
    if (stationPlusOne == 0) return word("Cancel");
    return QString("%1 %2 %3\n%4")
        .arg(word(stationPlusOne == displayedStation ? "Remove" : "Insert"), word("Tool"), QString::number(tool),
             QString::fromStdString(description));
}

CATCPopDownButton::CATCPopDownButton(std::function<void(unsigned)> sendCommand, QWidget* parent)
    : QWidget(parent), CInfoDisplay(kModeMask), sendCommand_(std::move(sendCommand)) {
    setObjectName("ATCPopDownButton");
    setFixedSize(sizeHint());
    setToolTip(word("Tool in the spindle"));
}

CATCPopDownButton::~CATCPopDownButton() {
    if (palette_) palette_->deleteLater();
}

int CATCPopDownButton::Attach(ControlContext* ctx, int mode) {
    mode_ = mode;
    OnRefresh(ctx);
    return 1;
}

int CATCPopDownButton::Detach(ControlContext*, int) { return 1; }

CPopupPalette* CATCPopDownButton::Palette() const { return palette_.data(); }

// Called on the position thread: only the number is kept here, the drawing
// goes to the user-interface thread.
void CATCPopDownButton::OnRefresh(ControlContext* ctx) {
    const CATC* atc = ctl_tool_changer(ctx);
    const int current = atc ? atc->GetCurrentStation() : ATC_STATION_UNKNOWN;
    // Station 4 becomes 5; no changer or a station out of range becomes 0.
    const int shown = atc && current >= 0 && current < atc->stationCount ? current + 1 : 0;
    // exchange stores the new number and returns the old one in a single step, so a repaint is
    // posted only when the number changes.
    if (shown == displayed_.exchange(shown)) return;
    QMetaObject::invokeMethod(
        this, [this] { update(); }, Qt::QueuedConnection);
}

void CATCPopDownButton::OnToolChanged(int) { OnRefresh(ctl_get_context()); }

void CATCPopDownButton::SetDisplayedStation(int station) {
    displayed_ = station;
    update();
}

// Takes the station plus one, so 0 means no station. That and numbers past the last station give
// tool 0, which lets paintEvent and OnHoverStation pass their numbers unchecked.
int CATCPopDownButton::OnGetStationTool(int stationPlusOne) {
    CATC* atc = ctl_tool_changer(ctl_get_context());
    const int station = stationPlusOne - 1;
    if (!atc || station < 0 || station >= atc->stationCount) return 0;
    return atc->GetStationTool(station);
}

void CATCPopDownButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    if (pressed_) p.fillRect(rect(), palette().midlight());
    const int tool = OnGetStationTool(displayed_);
    const QPoint at((width() - kAtcImageWidth) / 2, (height() - kAtcImageHeight) / 2);
    CBmpATC::Draw(p, at, tool ? ATC_IMG_SPINDLE_TOOL : ATC_IMG_SPINDLE_EMPTY);
    if (tool) draw_tool_number(p, at, tool);
}

// A second left press closes the open palette instead of opening another. Double clicks arrive
// here too, so fast clicking toggles it.
void CATCPopDownButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (palette_) {
        palette_->CloseWith(-1);
        return;
    }
    ShowPalette();
}

void CATCPopDownButton::ShowPalette() {
    if (palette_) return;
    CATC* atc = ctl_tool_changer(ctl_get_context());
    palette_ = new CPopupPalette(this, atc ? atc->stationCount : 0);
    pressed_ = true;
    update();
    // The palette is placed at the button's lower left corner, in screen coordinates.
    palette_->ShowAt(mapToGlobal(QPoint(0, height())), true);
}

// The station counts from 0 here: station 2 sends 38501 + 2 = 38503. The palette is forgotten and
// the button raised before the command goes out, so the button is already back at rest while the
// command runs.
void CATCPopDownButton::OnStationChosen(int station) {
    palette_ = nullptr;
    pressed_ = false;
    update();
    CATC* atc = ctl_tool_changer(ctl_get_context());
    if (atc && station < atc->stationCount && sendCommand_) sendCommand_(ID_ATC_STATION_FIRST + station);
}

void CATCPopDownButton::OnPaletteClosed() {
    palette_ = nullptr;
    pressed_ = false;
    update();
}

void CATCPopDownButton::OnHoverStation(int stationPlusOne) {
    const int tool = OnGetStationTool(stationPlusOne);
    SetText(atc_palette_caption(stationPlusOne, displayed_, tool, tool_description(tool)));
}

// Does nothing once the palette is gone, so a late caption is harmless.
void CATCPopDownButton::SetText(const QString& text) {
    if (palette_) palette_->SetCaption(text);
}
