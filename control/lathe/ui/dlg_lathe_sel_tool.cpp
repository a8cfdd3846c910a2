#include "control/lathe/ui/dlg_lathe_sel_tool.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "control/frame/frame_host.h"
#include "control/frame/main_frame.h"
#include "control/frame/setup_dialog_commands.h"
#include "control/kernel/machine/control_status.h"
#include "control/lathe/tool_library_client.h"
#include "control/lathe/ui/lathe_tool_library_port.h"
#include "control/panels/common/frame_command_ids.h"
#include "control/panels/dialogs/dialog_translation.h"
#include "control/panels/setup_dialogs/dlg_sel_tool.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "control/services/language/ini_file.h"
#include "platform/log/logger.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"

namespace lathe {
namespace {

constexpr int kGroup = 1003, kToolLabel = 1022, kExplanation = 1021, kCurrentLabel = 1026;
// The picture's rectangle is shrunk by 2 pixels twice: a frame and a margin.
constexpr int kInset = 4;

struct Bounds {
    double minA = 0, maxA = 0, minB = 0, maxB = 0;
};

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

}  // namespace

double lathe_tool_picture_scale(const std::vector<double>& outline, int width, int height) {
    if (outline.size() < 4) return 1;
    const Bounds b = bounds_of(outline);
    const double w = b.maxA - b.minA, h = b.maxB - b.minB;
    if (w <= 0 || h <= 0) return 1;
    return std::min(width / w, height / h);
}

std::string lathe_tool_item(int number, const std::string& description) {
    char text[256];
    std::snprintf(text, sizeof text, "(T%02d) %s", number, description.c_str());
    return text;
}

std::string translated_lathe_description(const std::string& description) {
    std::string text = description;
    shell::INIFile words;
    words.SetSection("Tools");
    std::istringstream in(description);
    std::set<std::string> seen;
    for (std::string word; in >> word;)
        if (seen.insert(word).second) words.TranslateSubstring(text, word);
    return text;
}

// ---- picture ----------------------------------------------------------------

CLatheBtnTool::CLatheBtnTool(QWidget* parent) : QWidget(parent) { setMinimumSize(90, 160); }

QRect CLatheBtnTool::Area() const { return rect().adjusted(kInset, kInset, -kInset, -kInset); }

void CLatheBtnTool::SetOutline(std::vector<double> outline) {
    outline_ = std::move(outline);
    scale_ = lathe_tool_picture_scale(outline_, Area().width(), Area().height());
    update();
}

void CLatheBtnTool::resizeEvent(QResizeEvent* event) {
    scale_ = lathe_tool_picture_scale(outline_, Area().width(), Area().height());
    QWidget::resizeEvent(event);
}

void CLatheBtnTool::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::gray);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (outline_.size() < 4) return;
    const Bounds b = bounds_of(outline_);
    const QRect area = Area();
    // Centred in the picture; the second coordinate grows upwards.
    const double offsetX = area.center().x() - (b.minA + b.maxA) / 2 * scale_;
    const double offsetY = area.center().y() + (b.minB + b.maxB) / 2 * scale_;
    QPolygonF polygon;
    for (std::size_t i = 0; i + 1 < outline_.size(); i += 2)
        polygon << QPointF(offsetX + outline_[i] * scale_, offsetY - outline_[i + 1] * scale_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(QColor(90, 140, 220));
    p.drawPolygon(polygon);
}

// ---- dialog -----------------------------------------------------------------

CDlgLatheSelTool::CDlgLatheSelTool(const CTToolLibrary& library, int currentTool, bool metric, QWidget* parent)
    : QDialog(parent), library_(library), metric_(metric) {
    setWindowTitle("Select Tool For Use");
    chosenTool = currentTool;
    list_ = new QComboBox(this);
    ui::set_control_id(list_, kToolList);
    description_ = setup_ui::label(this, "", kDescription);
    description_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    description_->setMinimumWidth(220);
    picture_ = new CLatheBtnTool(this);
    ui::set_control_id(picture_, kPicture);
    auto* group = new QGroupBox("Select/Insert Tool", this);
    ui::set_control_id(group, kGroup);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(setup_ui::label(group, "", kExplanation));
    auto* select = setup_ui::button(group, "&Select Tool", kSelect);
    auto* insert = setup_ui::button(group, "&Insert Tool", kInsert);
    groupLayout->addWidget(select);
    groupLayout->addWidget(insert);
    auto* cancel = setup_ui::button(this, "Cancel", 2);

    auto* left = new QVBoxLayout;
    left->addWidget(setup_ui::label(this, "&Tool:", kToolLabel));
    left->addWidget(list_);
    auto* middle = new QHBoxLayout;
    middle->addWidget(picture_);
    middle->addWidget(description_, 1);
    left->addLayout(middle, 1);
    std::string currentText = lathe_tool_item(currentTool, "");
    auto* currentRow = new QHBoxLayout;
    currentRow->addWidget(setup_ui::label(this, "Current Tool:", kCurrentLabel));
    auto* currentLabel = setup_ui::label(this, "", kCurrent);
    currentRow->addWidget(currentLabel, 1);
    left->addLayout(currentRow);
    auto* right = new QVBoxLayout;
    right->addWidget(group);
    right->addWidget(cancel);
    right->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    int size = 0;
    try {
        size = library.IsEmpty() ? 0 : library.LibrarySize();
    } catch (const ComError& error) {
        platform::log_printf<const char*>(platform::LOG_ERROR, "Tool selection: %s", error.what());
    }
    for (int i = 1; i < size; ++i) {
        const CTTool tool = tool_of(library, i);
        if (tool.IsEmpty() || !tool.Valid()) continue;
        // The server's description runs over several lines: the list and
        // the current tool take its first.
        const std::string description = translated_lathe_description(tool.Description(metric));
        const std::string text = lathe_tool_item(i, description.substr(0, description.find_first_of("\r\n")));
        list_->addItem(ui::qt_text(text), i);
        if (i == currentTool) {
            list_->setCurrentIndex(list_->count() - 1);
            currentText = text;
        }
    }
    currentLabel->setText(ui::qt_text(currentText));
    OnSelectionChanged();
    connect(list_, &QComboBox::currentIndexChanged, this, [this] { OnSelectionChanged(); });
    connect(select, &QPushButton::clicked, this, [this] { done(kSelect); });
    connect(insert, &QPushButton::clicked, this, [this] { done(kInsert); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgLatheSelTool::OnSelectionChanged() {
    if (list_->currentIndex() < 0) {
        picture_->SetOutline({});
        return;
    }
    chosenTool = list_->currentData().toInt();
    const CTTool tool = tool_of(library_, chosenTool);
    if (tool.IsEmpty()) return;
    try {
        description_->setText(ui::qt_text(translated_lathe_description(tool.Description(metric_))));
        picture_->SetOutline(tool.CreateToolPoints());
    } catch (const ComError& error) {
        platform::log_printf<const char*>(platform::LOG_ERROR, "Tool selection: %s", error.what());
        picture_->SetOutline({});
    }
}

void CDlgLatheSelTool::showEvent(QShowEvent* event) {
    if (!translated_) {
        translated_ = true;
        const int ids[] = {kGroup, kToolLabel, kExplanation, kCurrentLabel, kSelect, kInsert, 2};
        translate_dialog(this, "DlgSelTool", ids);
    }
    QDialog::showEvent(event);
}

void install_lathe_select_tool() {
    EditionSetupCommands before = edition_setup_commands();
    set_edition_setup_commands([before](CMainFrame& frame, FrameHost& host) {
        if (before) before(frame, host);
        CMainFrame* parent = &frame;
        FrameHost* h = &host;
        frame.SetAction(ID_SELECT_TOOL, [parent, h] {
            ControlContext* ctx = h->Context();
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
