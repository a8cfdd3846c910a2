#pragma once
// What the dialog bases share: commands from their controls (edit
// notifications and button clicks, as WM_COMMAND words), the settings-load
// broadcast for their fields, data exchange and translation at start.

#include <QObject>
#include <functional>
#include <span>
#include <string>

#include "ui/messages/window_message.h"

class QEvent;
class QWidget;
class CSmartEditSite;
struct DataExchange;
namespace ui {
class EditNotifier;
}

class DialogCore : public QObject {
    Q_OBJECT
public:
    using CommandSink = std::function<void(ui::WParam command, ui::LParam param)>;

    DialogCore(QWidget* window, CSmartEditSite& site, CommandSink sink);

    // Starts reporting the window's edits and buttons (again for controls
    // added since).
    void WatchControls();
    // Window messages for a dialog base: the settings broadcast and commands.
    bool HandleMessage(QEvent* event);
    // Runs `exchange` in one direction; false when a control refused.
    bool UpdateData(bool save, const std::function<void(DataExchange&)>& exchange);
    void Translate(const std::string& section, std::span<const int> controlIds);
    // What a dialog base does when first shown: watch the controls, fill
    // them from the members, translate them.
    void InitDialog(const std::function<void(DataExchange&)>& exchange, const std::string& section,
                    std::span<const int> controlIds);
    // True at the first showing only (the owner then runs its OnInitDialog).
    bool FirstShow();
    // From the owner's destructor: the window still hides (and its edits
    // lose focus) after the owner is gone, and nothing may reach it then.
    void Silence();

private:
    void Report(ui::WParam command, ui::LParam param);

    QWidget* window_;
    CSmartEditSite& site_;
    CommandSink sink_;
    ui::EditNotifier* notifier_;
    bool shown_ = false;
};

// Control ids of the buttons every dialog knows.
inline constexpr int IDOK_CONTROL = 1;
inline constexpr int IDCANCEL_CONTROL = 2;
inline constexpr int IDHELP_CONTROL = 1280;

// Marks a control that reports its own WM_COMMAND (momentary buttons), so
// that its clicks are not reported twice.
void mark_reports_own_commands(QWidget* control);
