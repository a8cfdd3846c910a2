/*
 * Lists the valid tools of the lathe library, shows the chosen one with its description and
 * picture, and hands the operator's decision to the shared tool selection code. The small helpers
 * at the top turn a server failure into a log entry and a neutral value, so one unreadable tool
 * does not stop the dialog from opening. The picture keeps its own hold on the tool and a copy of
 * its outline, from which the drawing scale is worked out again on each resize. The installer at
 * the end binds the dialog to the frame's command.
 */
#include "control/lathe/ui/dlg_lathe_sel_tool.h"

#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "control/frame/frame_host.h"
#include "control/frame/main_frame.h"
#include "control/frame/setup_dialog_commands.h"
#include "control/kernel/machine/control_status.h"
#include "control/lathe/tool_library_client.h"
#include "control/lathe/ui/lathe_tool_library_port.h"
#include "control/panels/common/frame_command_ids.h"
#include "control/panels/setup_dialogs/dlg_sel_tool.h"
#include "Turnkit/ui/list_tools.h"
#include "platform/log/logger.h"
#include "ui/text/qt_strings.h"

namespace lathe {
namespace {

// The words after those both editions translate, in this order.
constexpr const char* kLatheToolWords[] = {"Diamond", "Triangle", "Button", "Grooving", "Threading",
                                           "Tracing", "Outside",  "Inside", "Facing"};
// The picture's rectangle is shrunk by 2 pixels twice: a frame and a margin.
constexpr int kInset = 4;

struct Bounds {
    double minA = 0, maxA = 0, minB = 0, maxB = 0;
};

// Needs at least one full pair, because the first point seeds all four limits; the caller checks
// the size beforehand. A last value without a partner is ignored by the loop.
Bounds bounds_of(const std::vector<double>& outline) {
    Bounds b{outline[0], outline[0], outline[1], outline[1]};
    for (std::size_t i = 0; i + 1 < outline.size(); i += 2) {
        b.minA = std::min(b.minA, outline[i]), b.maxA = std::max(b.maxA, outline[i]);
        b.minB = std::min(b.minB, outline[i + 1]), b.maxB = std::max(b.maxB, outline[i + 1]);
    }
    return b;
}

// The library's tool, or an empty holder when the server failed.
CTTool tool_of(const CTToolLibrary& library, int number) {
    try {
        return library.GetTool(number);
    } catch (const ComError& error) {
        platform::log_printf<const char*>(platform::LOG_ERROR, "Tool selection: %s", error.what());
        return {};
    }
}

// A tool whose validity cannot be read counts as not valid and so stays out of the list.
bool valid(const CTTool& tool) {
    if (tool.IsEmpty()) return false;
    try {
        return tool.Valid();
    } catch (const ComError& error) {
        platform::log_printf<const char*>(platform::LOG_ERROR, "Tool selection: %s", error.what());
        return false;
    }
}

// A failed read gives an empty name, so the tool can still be listed by its number.
std::string name_of(const CTTool& tool) {
    if (tool.IsEmpty()) return {};
    try {
        return tool.Name();
    } catch (const ComError& error) {
        platform::log_printf<const char*>(platform::LOG_ERROR, "Tool selection: %s", error.what());
        return {};
    }
}

}  // namespace

// The first value of each pair is measured against the width, the second against the height. An
// outline from (0, 0) to (10, 20) in an 82 x 152 area gives 8.2 and 7.6, and the smaller, 7.6,
// keeps both directions inside. The early returns also keep a flat outline from dividing by zero.
double lathe_tool_picture_scale(const std::vector<double>& outline, int width, int height) {
    if (outline.size() < 4) return 1;
    const Bounds b = bounds_of(outline);
    const double w = b.maxA - b.minA, h = b.maxB - b.minB;
    if (w <= 0 || h <= 0) return 1;
    return std::min(width / w, height / h);
}

std::string lathe_tool_item(int number, const std::string& name) { return ui::std_text(sel_tool_item(number, name)); }

// The shared words come first and the lathe's own are appended to a local copy, which leaves the
// shared list as it is.
std::string translated_lathe_description(const std::string& description) {
    std::vector<std::string> words = common_tool_words();
    words.insert(words.end(), std::begin(kLatheToolWords), std::end(kLatheToolWords));
    return translate_tool_words(description, words);
}

// ---- picture ----------------------------------------------------------------

CLatheBtnTool::CLatheBtnTool(QWidget* parent) : QWidget(parent) { setMinimumSize(90, 160); }

// The scale and the drawing both use this rectangle, so they must keep sharing it. At the minimum
// size of 90 x 160 it is 82 x 152.
QRect CLatheBtnTool::Area() const { return rect().adjusted(kInset, kInset, -kInset, -kInset); }

void CLatheBtnTool::SetTool(CTTool tool) {
    // The server is asked before any member changes. If it throws here, the tool, outline and
    // scale still belong together.
    std::vector<double> outline = tool.IsEmpty() ? std::vector<double>{} : tool.CreateToolPoints();
    tool_ = std::move(tool);
    outline_ = std::move(outline);
    scale_ = lathe_tool_picture_scale(outline_, Area().width(), Area().height());
    update();
}

// Uses the stored outline, so resizing needs no call to the server for it.
void CLatheBtnTool::resizeEvent(QResizeEvent* event) {
    scale_ = lathe_tool_picture_scale(outline_, Area().width(), Area().height());
    QWidget::resizeEvent(event);
}

void CLatheBtnTool::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::gray);
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size, so
    // it is reduced by one to stay inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The server draws it, so that the picture (its cutting direction, or its
    // text for a tool it cannot draw) is the one the tool library shows.
    if (turnkit::ITTool* tool = tool_.Object()) turnkit_ui::draw_server_tool(p, *tool, Area(), scale_);
}

// ---- dialog -----------------------------------------------------------------

CDlgLatheSelTool::CDlgLatheSelTool(const CTToolLibrary& library, int currentTool, bool metric, QWidget* parent)
    : CSelToolDialogBase(currentTool, parent), library_(library), metric_(metric) {
    // ShowChosen uses the picture without a check, so it has to exist before the selection starts.
    // The library is held by reference and must outlive the dialog.
    picture_ = new CLatheBtnTool(this);
    SetPicture(picture_);
    // The current tool's text is built without the validity test, so it appears even when that
    // tool is not in the list below.
    SetCurrentText(ui::qt_text(lathe_tool_item(currentTool, name_of(tool_of(library, currentTool)))));
    int size = 0;
    try {
        // If the size cannot be read it stays 0, and the dialog opens with an empty list.
        size = library.IsEmpty() ? 0 : library.LibrarySize();
    } catch (const ComError& error) {
        platform::log_printf<const char*>(platform::LOG_ERROR, "Tool selection: %s", error.what());
    }
    for (int i = 0; i < size; ++i) {
        const CTTool tool = tool_of(library, i);
        // The tool number is passed along with the text because skipped tools leave gaps: if tool
        // 1 is not valid, tool 2 takes the second row after tool 0.
        if (valid(tool)) AddTool(i, ui::qt_text(lathe_tool_item(i, name_of(tool))), i == currentTool);
    }
    StartSelection();
}

void CDlgLatheSelTool::ShowChosen(int number) {
    const CTTool tool = number < 0 ? CTTool{} : tool_of(library_, number);
    // Nothing of the tool shown before stays when this one cannot be read.
    SetDescription(QString());
    // An empty holder makes no server call, so this cannot raise a ComError and may stand outside
    // the try block.
    picture_->SetTool({});
    if (tool.IsEmpty()) return;
    try {
        // The description is set first, so it stays visible if only the outline fails; the picture
        // then remains empty.
        SetDescription(ui::qt_text(translated_lathe_description(tool.Description(metric_))));
        picture_->SetTool(tool);
    } catch (const ComError& error) {
        platform::log_printf<const char*>(platform::LOG_ERROR, "Tool selection: %s", error.what());
    }
}

// Keeps the earlier set-up commands and runs them first, so the action set here is the later one.
// The action stores plain pointers to the frame and host, which must outlive it.
void install_lathe_select_tool() {
    EditionSetupCommands before = edition_setup_commands();
    set_edition_setup_commands([before](CMainFrame& frame, FrameHost& host) {
        if (before) before(frame, host);
        CMainFrame* parent = &frame;
        FrameHost* h = &host;
        frame.SetAction(ID_SELECT_TOOL, [parent, h] {
            ControlContext* ctx = h->Context();
            // The library is looked up each time the command runs, and this local pointer keeps it
            // alive while the dialog refers to it.
            const std::shared_ptr<CTToolLibrary> library = app_lathe_tool_library();
            if (!ctx || !library) return;
            const ControlLiveStatus live = ctl_live_status(ctx);
            CDlgLatheSelTool dialog(*library, live.currentTool, live.metric != 0, parent);
            const int result = dialog.exec();
            use_selected_tool(ctx, result, dialog.chosenTool, SelectToolHost{});
        });
    });
}

}  // namespace lathe
