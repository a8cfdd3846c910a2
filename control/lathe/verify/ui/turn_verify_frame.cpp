/*
 * Builds the turning verification bar and joins its parts. The installed factory makes a frame,
 * whose Create makes the view parent, which stacks the toolbar over the view. Toolbar and popup
 * menu both send plain command ids to the callback given to Create, so they share one route to the
 * actions. Until Create succeeds there is no view, and the frame's methods test for that.
 */
#include "control/lathe/verify/ui/turn_verify_frame.h"

#include "control/verify/ui/command_toolbar.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

#include "control/lathe/verify/ui/turn_toolbar_images.h"
#include "control/lathe/verify/ui/turn_verify_commands.h"
#include "control/services/language/ini_file.h"
#include "control/services/language/translate.h"

namespace lathe_verify {
namespace {

constexpr int kInitialSize = 50;
constexpr int kFloatStyle = 1;
constexpr unsigned IDS_VERIFY_TITLE = 2191;
constexpr const char* kMenuSection = "VreifyMenuLathe";  // the language files spell it so

QString tip_of(unsigned id) { return QString::fromStdString(shell::load_res_tip(id)); }

}  // namespace

CTurnVerifyViewParent::CTurnVerifyViewParent(QWidget* parent) : QWidget(parent) { resize(kInitialSize, kInitialSize); }

// To be called once per object, since Qt refuses a second layout on the same widget. On false the
// toolbar and view already exist; deleting this parent removes them as its children.
bool CTurnVerifyViewParent::CreateView(ControlContext* ctx, const verify::VerifyWindowEnvironment& env,
                                       ToolOutlineSource outlines, std::function<void(unsigned)> command) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName("TurnVerifyToolBar");
    toolBar_->setIconSize(QSize(verify::kVerifyButtonSize, verify::kVerifyButtonSize));
    verify::fill_command_toolbar(
        toolBar_, turn_toolbar_buttons(), [](unsigned id, int) { return turn_toolbar_image(id); }, tip_of, command);
    layout->addWidget(toolBar_);
    view_ = new CTurnVerifyView(this);
    // The stretch of 1 gives the view all the height that the toolbar leaves.
    layout->addWidget(view_, 1);
    return view_->Create(ctx, env, std::move(outlines));
}

QAction* CTurnVerifyViewParent::ButtonAction(unsigned id) const { return verify::command_action(toolBar_, id); }

CTurnVerifyFrame::CTurnVerifyFrame(QMainWindow* frame, ToolOutlineSource outlines)
    : CVerifyBarBase(frame), outlines_(std::move(outlines)) {}

bool CTurnVerifyFrame::Create(ControlContext* ctx, const verify::VerifyWindowEnvironment& env,
                              std::function<void(unsigned)> command) {
    // Must come first: the toolbar's tips and the view's own tip are read from the string table
    // while those widgets are built.
    register_turn_verify_strings();
    // The parameter hides the member, hence `this->`. The copy must be made before the parameter
    // is moved from below.
    this->command = command;
    // `env` is const, so the popup menu's handler is put into a copy.
    verify::VerifyWindowEnvironment withMenu = env;
    withMenu.contextMenu = [this](const QPoint& at) { ShowContextMenu(at); };
    parent_ = new CTurnVerifyViewParent;
    if (!parent_->CreateView(ctx, withMenu, outlines_, std::move(command))) {
        // The parent was made without a Qt parent, so nobody else deletes it. The null keeps
        // View() from returning a dangling pointer.
        delete parent_;
        parent_ = nullptr;
        return false;
    }
    if (!CreateBar(parent_, BAR_VERIFICATION, kFloatStyle)) return false;
    SetCaption(shell::load_res_string_raw(IDS_VERIFY_TITLE), false);
    return true;
}

std::vector<verify::VerifyCommand> CTurnVerifyFrame::Commands() { return turn_verify_commands(this); }

// The lock is stored at once and so reaches only a view that already exists; the returned function
// looks the view up when it is called.
std::function<void()> CTurnVerifyFrame::OwnSettings(QWidget*, bool lockedStock) {
    if (View()) View()->lockedStock = lockedStock;
    return [this] {
        if (View()) View()->ShowSettings();
    };
}

int CTurnVerifyFrame::ShowBar(bool show) {
    // Only showing can be refused; hiding goes through. The hook is tested first because calling
    // an empty std::function throws.
    if (show && emulationOwnsWindow && emulationOwnsWindow()) return 0;
    return CDockFloat::ShowBar(show);
}

// The menu is built anew at each opening, so its enabled states are those of that moment.
void CTurnVerifyFrame::ShowContextMenu(const QPoint& at) {
    shell::INIFile ini;
    ini.SetSection(kMenuSection);
    const auto commands = Commands();
    QMenu menu(this);
    for (unsigned id : turn_menu_items()) {
        if (id == 0) {
            menu.addSeparator();
            continue;
        }
        std::string text = tip_of(id).toStdString();
        // Translate changes the string in place.
        ini.Translate(text);
        QAction* action = menu.addAction(QString::fromStdString(text));
        for (const verify::VerifyCommand& c : commands)
            if (c.id == id) action->setEnabled(!c.enabled || c.enabled());
        connect(action, &QAction::triggered, this, [this, id] {
            if (command) command(id);
        });
    }
    // exec returns only when the menu has closed, so the local menu outlives its actions.
    menu.exec(at);
}

void install_turn_verify_bar(ToolOutlineSource outlines) {
    verify::set_verify_bar_factory(
        [outlines](QMainWindow* frame) -> verify::CVerifyBarBase* { return new CTurnVerifyFrame(frame, outlines); });
}

}  // namespace lathe_verify
