/*
 * Puts the verification view and its toolbar into a dock bar, opens the view's popup menu and
 * decides when the bar may be seen. Create builds the content first and then the bar around it;
 * button clicks and menu choices both leave through the command callback given there. The axis
 * count read in Create governs later calls of ShowBar. A replaceable factory at the end can supply
 * another kind of bar.
 */
#include "control/verify/ui/verify_frame.h"

#include "control/verify/ui/command_toolbar.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

#include "control/kernel/machine/control_status.h"
#include "control/services/language/ini_file.h"
#include "control/services/language/translate.h"
#include "control/verify/ui/verify_commands.h"
#include "control/verify/ui/verify_toolbar_images.h"

namespace verify {
namespace {

constexpr int kInitialSize = 50;
constexpr int kFloatStyle = 1;
constexpr unsigned IDS_VERIFY_TITLE = 2191;

QString tip_of(unsigned id) { return QString::fromStdString(shell::load_res_tip(id)); }

}  // namespace

CVerifyViewParent::CVerifyViewParent(QWidget* parent) : QWidget(parent) { resize(kInitialSize, kInitialSize); }

bool CVerifyViewParent::CreateView(ControlContext* ctx, const CVerifyView::Environment& env,
                                   std::function<void(unsigned)> command) {
    // Call this once for each parent: a widget takes a single layout, and a second call would
    // overwrite toolBar_ and view_.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName("VerifyToolBar");
    toolBar_->setIconSize(QSize(kVerifyButtonSize, kVerifyButtonSize));
    const QImage strip = verify_toolbar_bitmap();
    // The picture is chosen by place and not by id, so the order in verify_toolbar_buttons has to
    // match the order in the strip.
    fill_command_toolbar(
        toolBar_, verify_toolbar_buttons(), [&](unsigned, int place) { return toolbar_button_image(strip, place); },
        tip_of, command);
    layout->addWidget(toolBar_);
    view_ = new CVerifyView(this);
    // Stretch 1 gives the view the height that the toolbar leaves over.
    layout->addWidget(view_, 1);
    return view_->Create(ctx, env);
}

QAction* CVerifyViewParent::ButtonAction(unsigned id) const { return command_action(toolBar_, id); }

CVerifyFrame::CVerifyFrame(QMainWindow* frame) : CVerifyBarBase(frame) {}

std::vector<VerifyCommand> CVerifyFrame::Commands() { return verify_commands(this); }

bool CVerifyFrame::Create(ControlContext* ctx, const VerifyWindowEnvironment& env,
                          std::function<void(unsigned)> command) {
    // Must come before the toolbar is built, because tip_of reads the button tips from the string
    // table.
    register_verify_strings();
    // Without a context 3 axes are assumed, which lets the bar be shown.
    axisCount_ = ctx ? ctl_live_status(ctx).axisCount : 3;
    // The popup menu needs its own copy, taken before the parameter is moved into CreateView
    // below.
    this->command = command;
    CVerifyView::Environment withMenu = env;
    withMenu.contextMenu = [this](const QPoint& at) { ShowContextMenu(at); };
    parent_ = new CVerifyViewParent;
    if (!parent_->CreateView(ctx, withMenu, std::move(command))) {
        // No bar has taken the parent yet, so it is deleted here along with its toolbar and view.
        // With the pointer cleared, View() returns null and the commands find no session.
        delete parent_;
        parent_ = nullptr;
        return false;
    }
    if (!CreateBar(parent_, BAR_VERIFICATION, kFloatStyle)) return false;
    SetCaption(shell::load_res_string_raw(IDS_VERIFY_TITLE));
    // Calls the base directly, since this class's ShowBar would refuse to hide the bar while the
    // emulation owns the window.
    if (axisCount_ >= 4) CDockFloat::ShowBar(false);
    return true;
}

int CVerifyFrame::ShowBar(bool show) {
    // Comes first, so a request to hide is refused as well and the bar stays as it is.
    if (emulationOwnsWindow && emulationOwnsWindow()) return 0;
    // With 4 or more axes a request to show turns into a request to hide.
    return CDockFloat::ShowBar(show && axisCount_ < 4);
}

void CVerifyFrame::ShowContextMenu(const QPoint& at) {
    static const unsigned kItems[] = {ID_VERIFY_REDRAW,
                                      ID_VERIFY_STOP_REDRAW,
                                      ID_VERIFY_RESET,
                                      0,
                                      ID_VERIFY_SOLID,
                                      ID_VERIFY_CENTERLINE,
                                      0,
                                      ID_VERIFY_ZOOM_IN,
                                      ID_VERIFY_ZOOM_OUT,
                                      0,
                                      ID_VERIFY_SETTINGS};
    shell::INIFile ini;
    ini.SetSection("VreifyMenuMill");
    // Built afresh for each menu, and the tests run as the items are added, so the menu shows the
    // state at the moment it opens.
    const auto commands = verify_commands(this);
    QMenu menu(this);
    for (unsigned id : kItems) {
        if (id == 0) {
            menu.addSeparator();
            continue;
        }
        std::string text = tip_of(id).toStdString();
        ini.Translate(text);
        QAction* action = menu.addAction(QString::fromStdString(text));
        // An id without an entry in the table, such as ID_VERIFY_SETTINGS, matches nothing here
        // and keeps Qt's default: enabled and not checkable.
        for (const VerifyCommand& c : commands) {
            if (c.id != id) continue;
            action->setEnabled(!c.enabled || c.enabled());
            if (c.checked) {
                action->setCheckable(true);
                action->setChecked(c.checked());
            }
        }
        // The item passes only its id to the callback and does not call the entry's run function
        // itself.
        connect(action, &QAction::triggered, this, [this, id] {
            if (command) command(id);
        });
    }
    menu.exec(at);
}

void CVerifyBarBase::SetDockMode(bool allowed) {
    // Nothing to do when the mode stays the same; this also spares swapping the title widget.
    if (allowed == (dockMode_ != 0)) return;
    dockMode_ = allowed ? kDockAllowed : 0;
    setAllowedAreas(allowed ? Qt::AllDockWidgetAreas : Qt::NoDockWidgetArea);
    setFeatures(allowed ? kBarFeatures : NoDockWidgetFeatures);
    // An empty title widget draws no caption; none puts Qt's own back.
    QWidget* caption = titleBarWidget();
    setTitleBarWidget(allowed ? nullptr : new QWidget(this));
    // Qt does not delete a title widget that is replaced, so the old one is fetched before the
    // swap and deleted after it. It is null when Qt's own caption was in use.
    delete caption;
}

namespace {

// A function static exists from its first use, so a factory can be set even while other globals
// are still being initialized.
VerifyBarFactory& bar_factory() {
    static VerifyBarFactory factory;
    return factory;
}

}  // namespace

void set_verify_bar_factory(VerifyBarFactory factory) { bar_factory() = std::move(factory); }

// The bar comes back without content: Create has to be called on it. An empty factory selects
// CVerifyFrame.
CVerifyBarBase* make_verify_bar(QMainWindow* frame) {
    if (bar_factory()) return bar_factory()(frame);
    return new CVerifyFrame(frame);
}

}  // namespace verify
