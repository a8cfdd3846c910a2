// The main frame's switch to the control-panel emulation and back: the
// program that was open is remembered and reopened, the operator windows
// the emulation does not use are put aside and restored, and the
// emulation's document and frame are made through the application's
// factory.

#include <QMenuBar>
#include <QMoveEvent>
#include <QPalette>
#include <QToolBar>
#include <filesystem>
#include <regex>

#include "control/editor/nc_child_frame.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_documents.h"
#include "control/emulation/ui/emul_session.h"
#include "control/frame/emul_host_factory.h"
#include "control/frame/frame_host.h"
#include "control/frame/main_frame.h"
#include "control/frame/screen_layout.h"
#include "control/kernel/core/control_context.h"
#include "control/panels/jog_panel/dlg_jog.h"
#include "control/panels/jog_panel/jog_bar.h"
#include "control/panels/operator_panel/panel_bar.h"
#include "control/panels/machine_info/machine_info_view.h"
#include "control/panels/position/pos_all.h"
#include "control/panels/position/pos_view.h"
#include "control/panels/position/pos_view_client.h"
#include "control/panels/run_bar/dlg_msg.h"
#include "control/panels/small_windows/dlg_logo.h"
#include "control/panels/toolbars/io_bars.h"
#include "control/panels/toolbars/tool_bar_ex.h"
#include "control/verify/ui/verify_frame.h"
#include "control/verify/ui/verify_view.h"
#include "ui/messages/message_ids.h"

namespace {

// A program name of the emulation: the letter O and four digits.
int emulation_program_number(const std::string& path) {
    const std::string stem = std::filesystem::path(path).stem().string();
    static const std::regex name("[Oo]([0-9]{4})");
    std::smatch match;
    return std::regex_match(stem, match, name) ? std::stoi(match[1].str()) : 0;
}

// A bar the emulation lays over its CRT but keeps from the operator's hand:
// it takes no input, yet reads as it did, where Qt would draw it pale.
void set_enabled_keeping_look(QWidget* bar, bool enabled) {
    if (!enabled) {
        QPalette palette = bar->palette();
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto r = static_cast<QPalette::ColorRole>(role);
            palette.setColor(QPalette::Disabled, r, palette.color(QPalette::Active, r));
        }
        bar->setPalette(palette);
    }
    bar->setEnabled(enabled);
}

std::string first_program_path() {
    for (CMDIOwnerDrawChildWnd* frame : NCDocuments::Instance().Frames())
        if (frame->Document()) return frame->Document()->PathName();
    return {};
}

}  // namespace

QWidget* CMainFrame::EmulationScreen() const { return emulation_ ? emulation_->ScreenWindow() : nullptr; }

void CMainFrame::OpenFanucEmulator(bool open) {
    // Closing the emulation's frame calls back here; one switch at a time.
    if (switchingEmulation_ || (open == (emulation_ != nullptr))) return;
    switchingEmulation_ = true;
    // 1. The program to come back to.
    const std::string path =
        emulation_ ? emulation_->Document().GetProgramPath(emulation_->Document().m_nProgram) : first_program_path();
    const int program = emulation_program_number(path);
    const std::string returnPath = open ? std::string() : path;
    // 2. Every program window closes first.
    if (open) {
        auto host = make_emulation_host(*this, {});
        if (!host->CloseAllPrograms(false)) {
            switchingEmulation_ = false;
            return;
        }
    }
    setUpdatesEnabled(false);
    // 3. The emulation's screen stops receiving.
    if (posBar_ && posBar_->View() && posBar_->View()->Client()) posBar_->View()->Client()->SetEmulationScreen(nullptr);
    set_emul_wheel_active(false);
    if (open) {
        // 6. The emulation opens on the program that was open, if it is one of its own.
        HideLayoutWindows();
        ShowNormalFace(false);
        emulation_ = emulationFactory_ ? emulationFactory_(program) : nullptr;
        if (emulation_) {
            QWidget* screen = emulation_->ScreenWindow();
            if (posBar_ && posBar_->View() && posBar_->View()->Client())
                posBar_->View()->Client()->SetEmulationScreen(screen);
            if (posAllBar_ && posAllBar_->widget())
                ui::send_window_message(posAllBar_->widget(), ui::UWM_POSITIONS_TEXT, 0, 0, screen);
            emulation_->Maximise();
            if (host_.Edition() == 0) TrimMenusForEmulation(true);
        } else {
            ShowNormalFace(true);
        }
    } else {
        // 7. Leave: the emulation goes, the menus and the program return.
        std::shared_ptr<emul::EmulSession> leaving = std::move(emulation_);
        leaving.reset();
        ShowNormalFace(true);
        TrimMenusForEmulation(false);
        CNCDoc* reopened = returnPath.empty() ? nullptr : NCDocuments::Instance().OpenDocumentFile(returnPath);
        ApplyScreenLayout(reopened ? LAYOUT_RUN_AND_EDIT : LAYOUT_PREPARATION);
    }
    setUpdatesEnabled(true);
    switchingEmulation_ = false;
}

// Step 4 and 5: while the emulation is shown, the bars it does not use are
// hidden or disabled; leaving restores them as they were.
void CMainFrame::ShowNormalFace(bool show) {
    if (ControlContext* ctx = host_.Context(); ctx && ctx->axisCount <= 3 && verifyBar_) {
        if (verify::IVerifyWindow* view = GetVerifyView()) {
            view->ResetStock();
            // Either edition's window is a widget that takes the settings message.
            if (auto* window = dynamic_cast<QObject*>(view))
                ui::send_window_message(window, ui::UWM_LOAD_SAVE_SETTINGS, show ? 0 : 1, 0, this);
        }
        verifyBar_->SetDockMode(show);
        set_enabled_keeping_look(verifyBar_, show);
    }
    for (QWidget* bar :
         {static_cast<QWidget*>(infoBar_), static_cast<QWidget*>(posAllBar_), static_cast<QWidget*>(logo_)})
        if (bar) set_enabled_keeping_look(bar, show);
    if (messageBar_) {
        if (QWidget* holder = messageBar_->parentWidget()) holder->setVisible(show);
    }
    if (!show) {
        hiddenForEmulation_.clear();
        // The emulation's own panes stand for the position, jog and
        // operator windows, which keep working out of sight.
        for (QWidget* bar :
             {static_cast<QWidget*>(standardBar_), static_cast<QWidget*>(atcBar_), static_cast<QWidget*>(inputsBar_),
              static_cast<QWidget*>(outputsBar_), static_cast<QWidget*>(posBar_), static_cast<QWidget*>(jogBar_),
              static_cast<QWidget*>(panelBar_)})
            if (bar && bar->isVisible()) {
                bar->hide();
                hiddenForEmulation_.push_back(bar);
            }
    } else {
        for (QWidget* bar : hiddenForEmulation_) bar->show();
        hiddenForEmulation_.clear();
    }
}

// The base edition's emulation menu lacks the submenu at place 3 and the
// last item of submenu 5; leaving gives the main menu back whole.
void CMainFrame::TrimMenusForEmulation(bool trim) {
    if (!trim) {
        for (QAction* action : menusHiddenForEmulation_) action->setVisible(true);
        menusHiddenForEmulation_.clear();
        return;
    }
    const QList<QAction*> places = menuBar()->actions();
    if (places.size() > 5 && places[5]->menu() && !places[5]->menu()->actions().isEmpty())
        menusHiddenForEmulation_.push_back(places[5]->menu()->actions().last());
    if (places.size() > 3) menusHiddenForEmulation_.push_back(places[3]);
    for (QAction* action : menusHiddenForEmulation_) action->setVisible(false);
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (QWidget* screen = EmulationScreen()) ui::send_window_message(screen, ui::UWM_PLACE_BAR, 0, 0, this);
}
