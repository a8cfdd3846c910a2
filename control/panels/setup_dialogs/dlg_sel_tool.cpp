/*
 * Lists the defined tools of a library, draws the chosen one to scale and acts on the button that
 * closed the dialog. The constructor fills the list and then starts the selection, and ShowChosen
 * supplies the picture and the translated description. select_tool_command passes the result code
 * and the chosen number to use_selected_tool, which runs a tool-change line, offers the changer's
 * station configuration or declares the tool.
 */
#include "control/panels/setup_dialogs/dlg_sel_tool.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/panels/dialogs/dialog_core.h"
#include "control/panels/dialogs/dialog_translation.h"
#include "control/panels/help/context_help.h"
#include "control/panels/setup_dialogs/setup_strings.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "control/services/common/message_box.h"
#include "control/services/common/string_table.h"
#include "control/services/language/ini_file.h"
#include "control/tooling/atc_operator.h"
#include "control/tooling/tool_library.h"
#include "control/tooling/tool_texts.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"

namespace {

// The tool type names come from the tool library; these are the mill's
// words beyond those both editions translate.
constexpr const char* kMillToolWords[] = {"Teeth", "Corner Radius", "Outer Diameter"};

// Both the scale and the drawing take the width from here, so a tapered mill is fitted and drawn
// by the same measure.
double tool_width(const CTool& tool) { return tool.Type == TOOL_TAPERED_END_MILL ? tool.Extra2 : tool.Diam; }

QString tool_item(int number, const CTool& tool) { return sel_tool_item(number, tool.Desc); }

}  // namespace

// For a tool 0.5 wide and 3 long with an allowance of 1, a picture of 82 by 152 allows 164 by
// width and 38 by length, so 38 is used. A width or length of zero or less gives 1e9, which leaves
// the decision to the other measure.
double tool_picture_scale(const CTool& tool, double allowance, int width, int height) {
    const double w = tool_width(tool), length = tool.Height + allowance;
    const double byWidth = w > 0 ? width / w : 1e9;
    const double byLength = length > 0 ? height / length : 1e9;
    return std::min(byWidth, byLength);
}

// The finished text is translated word by word against a list of known words. The loop runs over
// the type range, so a type added before TOOL_TYPE_COUNT has its name included without a change
// here.
std::string translated_tool_description(const CTool& tool, bool metric) {
    std::string text;
    tool.GetDescription(text, metric);
    std::vector<std::string> words;
    for (int type = TOOL_END_MILL; type < TOOL_TYPE_COUNT; ++type) words.push_back(tool_type_name(type));
    words.insert(words.end(), common_tool_words().begin(), common_tool_words().end());
    words.insert(words.end(), std::begin(kMillToolWords), std::end(kMillToolWords));
    return translate_tool_words(text, words);
}

// ---- picture ------------------------------------------------------------------

CBtnTool::CBtnTool(QWidget* parent) : QWidget(parent) { setMinimumSize(90, 160); }

void CBtnTool::SetTool(const std::optional<CTool>& tool) {
    tool_ = tool;
    // The 8 pixels are the two insets of 2 on each side that paintEvent takes off. The allowance
    // enters the scale here but SetAllowance does not recompute it, so the allowance must be set
    // before the tool.
    if (tool_) scale_ = tool_picture_scale(*tool_, allowance_, width() - 8, height() - 8);
    update();
}

void CBtnTool::resizeEvent(QResizeEvent* event) {
    if (tool_) scale_ = tool_picture_scale(*tool_, allowance_, width() - 8, height() - 8);
    QWidget::resizeEvent(event);
}

void CBtnTool::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    const QRect inside = r.adjusted(2, 2, -2, -2);
    p.fillRect(inside, Qt::white);
    // With no tool, or an undefined one, the empty white frame remains.
    if (!tool_ || !tool_->IsDefined()) return;
    // The tool hangs from the top: a holder of the allowance, the cutter
    // below it, the end shaped by the tool's type.
    const QRect area = inside.adjusted(2, 2, -2, -2);
    const int cx = area.center().x();
    const int holder = static_cast<int>(allowance_ * scale_);
    const int length = static_cast<int>((tool_->Height + allowance_) * scale_);
    // At least one pixel, so that a very thin tool stays visible.
    const int half = std::max(1, static_cast<int>(tool_width(*tool_) * scale_ / 2));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(QColor(200, 200, 200));
    // The holder is drawn half as wide as the cutter, which spans 2 * half.
    p.drawRect(cx - half / 2, area.top(), half, holder);
    p.setBrush(QColor(90, 140, 220));
    const int top = area.top() + holder, bottom = area.top() + length;
    switch (tool_->Type) {
    case TOOL_BALL_MILL:
        // The body stops one radius above the bottom and the lower half of a circle closes it.
        // drawPie counts in sixteenths of a degree, counter-clockwise from three o'clock, so 180
        // plus 180 degrees is the lower half. The limit of 0 covers a cutter shorter than its
        // radius.
        p.drawRect(cx - half, top, 2 * half, std::max(0, bottom - top - half));
        p.drawPie(cx - half, bottom - 2 * half, 2 * half, 2 * half, 180 * 16, 180 * 16);
        break;
    case TOOL_DRILL: {
        // The cone is as high as half the width, but no higher than the cutter is long; a short,
        // wide drill is drawn as a cone alone.
        const int tip = std::min(half, std::max(0, bottom - top));
        p.drawRect(cx - half, top, 2 * half, bottom - top - tip);
        const QPoint cone[3] = {{cx - half, bottom - tip}, {cx + half, bottom - tip}, {cx, bottom}};
        p.drawPolygon(cone, 3);
        break;
    }
    default: p.drawRect(cx - half, top, 2 * half, std::max(0, bottom - top)); break;
    }
}

// ---- dialog --------------------------------------------------------------------

CDlgSelTool::CDlgSelTool(const CToolLibrary& library, int currentTool, bool metric, QWidget* parent)
    : CSelToolDialogBase(currentTool, parent), library_(library), metric_(metric) {
    // library_ is kept as a reference, so the library must outlive the dialog; select_tool_command
    // holds it through the host's shared pointer.
    picture_ = new CBtnTool(this);
    SetPicture(picture_);
    picture_->SetAllowance(library.GetDrawingHeight());
    SetCurrentText(tool_item(currentTool, library.GetTool(currentTool)));
    // The index is the tool number itself. Undefined entries are skipped, so the listed numbers
    // may have gaps.
    for (int i = 0; i < library.ToolCount(); ++i) {
        const CTool tool = library.GetTool(i);
        if (tool.IsDefined()) AddTool(i, tool_item(i, tool), i == currentTool);
    }
    StartSelection();
}

void CDlgSelTool::ShowChosen(int number) {
    // A negative number stands for no choice and empties the picture.
    if (number < 0) {
        picture_->SetTool(std::nullopt);
        return;
    }
    const CTool tool = library_.GetTool(number);
    picture_->SetTool(tool);
    SetDescription(ui::qt_text(translated_tool_description(tool, metric_)));
}

void use_selected_tool(ControlContext* ctx, int result, int tool, const SelectToolHost& host) {
    if (result == CDlgSelTool::kInsert) {
        setup_strings::register_setup_strings();
        // The string serves as the snprintf format, so its text must keep one integer conversion
        // for the tool number; tool 5 gives "M06 T5". The strings are registered before the
        // lookup.
        const std::string format = shell::res_string_raw(setup_strings::IDS_INSERT_TOOL_LINE);
        char line[64];
        std::snprintf(line, sizeof line, format.c_str(), tool);
        kernel_services().runLines(ctx, {line});
        return;
    }
    // Any other result, such as Cancel, changes nothing.
    if (result != CDlgSelTool::kSelect) return;
    // With an automatic changer the chosen tool is not declared here: picking the current tool
    // ends quietly, and any other leads to the question about configuring the stations.
    if (atc_is_automatic()) {
        if (tool == ctl_live_status(ctx).currentTool) return;
        if (setup_strings::ask(setup_strings::IDS_USE_CONFIGURE_ATC, shell::MB_YESNO) == shell::IDYES)
            atc_configure_stations(ctx);
        return;
    }
    ctl_set_current_tool(ctx, tool);
    ctl_refresh_tool_offset(ctx);
    // The callback may be empty, for example when no 3D window exists.
    if (host.resetToolTable) host.resetToolTable();
}

int select_tool_command(QWidget* parent, ControlContext* ctx, const SelectToolHost& host) {
    // Without a library there is nothing to list, and 0 is returned before a dialog is built.
    if (ctx == nullptr || !host.library) return 0;
    CDlgSelTool dialog(*host.library, ctl_live_status(ctx).currentTool, ctl_live_status(ctx).metric != 0, parent);
    const int result = dialog.exec();
    use_selected_tool(ctx, result, dialog.chosenTool, host);
    return result;
}
