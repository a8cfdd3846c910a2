/*
 * Connects a library dialog to the client's frame window and guards the exchange of its fields. F1
 * and the help command meet in OnCommand, which forwards help to the client and leaves other
 * commands to CDlgBase. The client is looked up from its stored handle at each use, so when no
 * window is found, help and translation requests send nothing. ExchangeField parses an edited
 * entry before DDX_Field may touch the caller's value.
 */
#include "Turnkit/ui/turnkit_dialog_base.h"

#include <QShortcut>

#include "control/panels/dialogs/data_exchange.h"
#include "ui/controls/control_id.h"

#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"
#include "ui/windows/window_registry.h"

namespace turnkit_ui {

namespace {
constexpr unsigned kCopyData = 0x004A;  // WM_COPYDATA
constexpr ui::LParam kRequestSize = 4;  // the size of the window handle it carries
constexpr int kLengthDecimals = 4;
constexpr int kAngleDecimals = 2;
}  // namespace

TurnkitDialogBase::TurnkitDialogBase(int templateId, std::int32_t clientWindow, bool unitsInch, QWidget* parent)
    : CDlgBase(templateId, parent, nullptr), clientWindow_(clientWindow), unitsInch_(unitsInch) {
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { OnCommand(ui::make_wparam(kHelpCommand, 0), 0); });
}

int TurnkitDialogBase::GetPrecision(int id) { return angleFields_.count(id) ? kAngleDecimals : kLengthDecimals; }

int TurnkitDialogBase::OnCommand(ui::WParam command, ui::LParam param) {
    // Help is the client's: it knows the machine's help file.
    if (ui::low_word(command) == kHelpCommand) {
        // Help counts as handled even when no client window is found, so it never falls through to
        // CDlgBase.
        if (QWidget* client = ui::window_of(static_cast<ui::WindowHandle>(clientWindow_)))
            ui::send_window_message(client, ui::WM_COMMAND, ui::make_wparam(kHelpCommand, 0), 0, this);
        return 1;
    }
    return CDlgBase::OnCommand(command, param);
}

void TurnkitDialogBase::ExchangeField(DataExchange& dx, int id, double& value) {
    SmartField* field = FindField(id);
    if (dx.saving && field != nullptr && field->modified) {
        // The trial parse works on a copy, so the check itself leaves the live field's state as
        // the operator left it.
        SmartField trial = *field;
        if (ParseFieldValue(trial) != 0) {
            // The base's focus-loss handling tells the operator what is wrong.
            OnEditNotify(ui::make_wparam(static_cast<unsigned>(id), ui::EN_KILLFOCUS), 0);
            // Returning here skips DDX_Field, so value keeps what it held before the exchange.
            dx.Fail(ui::find_control(this, id));
            return;
        }
    }
    DDX_Field(dx, id, value);
}

void TurnkitDialogBase::RequestTranslation(ui::WParam which) {
    QWidget* client = ui::window_of(static_cast<ui::WindowHandle>(clientWindow_));
    if (client == nullptr) return;
    ui::send_window_message(client, kCopyData, which, kRequestSize, this);
}

}  // namespace turnkit_ui
