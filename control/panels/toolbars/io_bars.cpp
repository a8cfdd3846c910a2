/*
 * Builds a tool bar for the machine's inputs or outputs, with a checkable button for each
 * configured entry that has a picture. Both kinds share the code, and the inputs flag picks the
 * caption, bar id and command range. Create must be given the frame, the context and a picture
 * function, and it docks the bar once it is filled. Input buttons also get an event filter that
 * stops left clicks before the button sees them.
 */
#include "control/panels/toolbars/io_bars.h"

#include <QMainWindow>
#include <QMouseEvent>
#include <QToolButton>
#include <mutex>

#include "control/kernel/machine/ctl_functions.h"
#include "control/services/common/string_table.h"
#include "control/services/language/translate.h"
#include "ui/text/qt_strings.h"

using namespace io_bars;

namespace {

QString caption(unsigned id) {
    static std::once_flag once;
    // Done once per process. A text already in the table under the same id is kept, so these words
    // are a fallback.
    std::call_once(once, [] {
        for (const shell::ResString& text :
             {shell::ResString{IDS_INPUTS, "Inputs"}, shell::ResString{IDS_OUTPUTS, "Outputs"}})
            if (!shell::has_res_string(text.id)) shell::add_res_strings({text});
    });
    std::string text = shell::load_res_string(id);
    shell::translate_app_string(text);
    return ui::qt_text(text);
}

}  // namespace

CWndIoBar::CWndIoBar(bool inputs, QWidget* parent)
    : CToolBarEx(caption(inputs ? IDS_INPUTS : IDS_OUTPUTS), parent),
      inputs_(inputs),
      barId_(inputs ? kInputBarId : kOutputBarId) {
    // Unlike the translated caption, this name is the same in every language; Qt's saveState and
    // restoreState tell tool bars apart by it.
    setObjectName(inputs ? "Inputs" : "Outputs");
}

int CWndIoBar::Create(QMainWindow* frame, const ControlContext* ctx, const IoImageSource& images) {
    if (!frame || !ctx || !images) return 0;
    setParent(frame);
    setIconSize(QSize(kImageWidth, kImageHeight));
    setAllowedAreas(Qt::AllToolBarAreas);
    const int count = ctl_io_map_size(ctx, inputs_);
    const unsigned first = inputs_ ? kFirstInputCommand : kFirstOutputCommand;
    std::vector<QPixmap> pictures;
    for (int i = 0; i < count; ++i) {
        const int picture = ctl_io_toolbar_button(ctx, inputs_, i);
        // The index still moves on past an entry without a picture, so a command keeps its entry's
        // place in the configuration: inputs with pictures 0, 1, -1, 2 get 39300, 39301 and 39303.
        if (picture < 0) continue;
        pictures.push_back(images(picture));
        // The list must hold the new picture before AddButton, which builds the icon from it at
        // once.
        SetImageList(kNormal, pictures);
        QAction* button = AddButton(first + static_cast<unsigned>(i), static_cast<int>(pictures.size()) - 1);
        button->setCheckable(true);
        if (auto* widget = qobject_cast<QToolButton*>(widgetForAction(button))) {
            widget->setFixedSize(kButtonWidth, kButtonHeight);
            if (inputs_) widget->installEventFilter(this);
        }
    }
    frame->addToolBar(Qt::TopToolBarArea, this);
    return 1;
}

bool CWndInputs::eventFilter(QObject* watched, QEvent* event) {
    // An input cannot be switched from the screen.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Returning true keeps the event from the button, so it neither toggles nor triggers.
        // Other buttons and event kinds pass through.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) return true;
        break;
    default: break;
    }
    return CWndIoBar::eventFilter(watched, event);
}
