/*
 * Builds the About box and answers its buttons. Clicks arrive in OnControlCommand by control id:
 * System Info looks up the information program in the registry and starts it, Details asks the
 * controller layer to show its information, and other ids go to the base class. The version text
 * and the registry look-up are free functions that need no dialog.
 */
#include "control/frame/dlg_about.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/buttons/list_and_links.h"
#include "control/services/cmdline/process_start.h"
#include "platform/files/files.h"
#include "platform/registry/registry.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"
#include "ui/windows/centre_window.h"

#ifndef MIVO_MAKER_URL
#define MIVO_MAKER_URL "https://www.corvane.com/"
#endif

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxPath = 260;

QLabel* label(QWidget* owner, int id, const QString& text) {
    auto* l = new QLabel(text, owner);
    ui::set_control_id(l, id);
    return l;
}

QPushButton* button(QWidget* owner, int id, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), owner);
    ui::set_control_id(b, id);
    return b;
}

std::optional<std::string> machine_value(const char* key, const char* name) {
    // A key that cannot be opened gives no value rather than an error, so the caller can go on to
    // its next source.
    const platform::RegistryKey reg(platform::RegistryRoot::LocalMachine, key, true);
    if (!reg.IsOpen()) return std::nullopt;
    std::optional<std::string> value = reg.QueryString(name);
    // Longer text is cut, not refused: of 300 bytes the first 260 remain, and the file check in
    // find_msinfo_path decides whether the result is usable.
    if (value && value->size() > kMaxPath) value->resize(kMaxPath);
    return value;
}

}  // namespace

std::string about_version_text(const std::string& version) {
    return version.empty() ? std::string("Unknown Version!") : "Version " + version;
}

// Use the path only after true: it is already overwritten when the file turns out to be missing,
// and untouched when neither registry value exists. The second registry place is tried only when
// the first has no value, not when the first names a missing file.
bool find_msinfo_path(std::string& path) {
    std::optional<std::string> found = machine_value("Software\\Microsoft\\Shared Tools\\MSInfo", "Path");
    if (!found) {
        const std::optional<std::string> folder = machine_value("Software\\Microsoft\\Shared Tools Location", "MSInfo");
        if (!folder) return false;
        found = platform::add_trailing_separator(platform::from_windows_path(*folder)) + "MSInfo32.exe";
    }
    path = platform::from_windows_path(*found);
    std::error_code error;
    // With the error_code overload a failed look-up counts as no file instead of throwing.
    return fs::is_regular_file(path, error);
}

CDlgAbout::CDlgAbout(const std::string& title, const std::string& version, QWidget* parent)
    : CDlgBase(kTemplateId, parent) {
    setWindowTitle("About");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label(this, IDC_TITLE, ui::qt_text(title)));
    layout->addWidget(label(this, IDC_VERSION, ui::qt_text(about_version_text(version))));
    // The link's target is its own text.
    auto* link = new CStaticLink(QString(), this);
    link->setText(QString::fromUtf8(MIVO_MAKER_URL));
    ui::set_control_id(link, IDC_LINK);
    layout->addWidget(link);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button(this, IDC_SYSTEM_INFO, "&System Info..."));
    buttons->addWidget(button(this, IDC_DETAILS, "&Details..."));
    buttons->addStretch(1);
    // Id 1 has no case in OnControlCommand, so this button's command is left to the base class.
    QPushButton* ok = button(this, 1, "&OK");
    ok->setDefault(true);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
}

void CDlgAbout::OnInitDialog() {
    CDlgBase::OnInitDialog();
    // Details is created with the other buttons and hidden only here, so its id and command stay
    // in place.
    if (QWidget* details = ui::find_control(this, IDC_DETAILS)) details->hide();
    ui::centre_over_owner(this, parentWidget());
}

bool CDlgAbout::OnControlCommand(int id, unsigned notification) {
    if (id == IDC_SYSTEM_INFO) {
        OnSystemInfo();
        return true;
    }
    if (id == IDC_DETAILS) {
        OnDetails();
        return true;
    }
    return CDlgBase::OnControlCommand(id, notification);
}

void CDlgAbout::OnSystemInfo() {
    std::string path;
    // Without the program the click does nothing and shows no message.
    if (!find_msinfo_path(path)) return;
    const fs::path file(path);
    // The program by its full name: a bare name would be looked up as one of
    // our own programs (".exe" dropped) and miss this one.
    shell::launch_process(file.parent_path().string(), {file.string()});
}

void CDlgAbout::OnDetails() {
    // The box takes no input until the controller call returns. It is enabled again before it is
    // activated, as a disabled window could not take the focus back. Without a context only this
    // switching happens.
    setEnabled(false);
    if (ControlContext* ctx = Context()) ctl_show_controller_info(ctx, 0);
    setEnabled(true);
    activateWindow();
}
