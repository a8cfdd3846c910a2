/*
 * Gives a wizard page its title and object name, lets it pass itself on and shows failures in a
 * message box.
 */
#include "Kitwright/wizard/kit_page.h"

#include <QWizard>

#include "control/services/common/message_box.h"
#include "ui/messages/window_message.h"

namespace kitwright {

CKitPage::CKitPage(CKitwrightApp& app, int index, const QString& caption, int templateId, QWidget* parent)
    : QWizardPage(parent), app_(app), index_(index), templateId_(templateId) {
    setTitle(caption);
    setObjectName(QStringLiteral("Page%1").arg(templateId));
}

// Posted, not called: the sheet's event() takes the step later, outside the activation that asked
// for it.
void CKitPage::PassOn() { ui::post_window_message(wizard(), UWM_SKIP_PAGE, Forwards() ? 1 : 0, 0, this); }

void CKitPage::ReportFailure(const std::exception& error) {
    shell::show_message(std::string("The machine configuration objects failed:\n") + error.what(),
                        shell::MB_OK | shell::MB_ICONERROR);
}

}  // namespace kitwright
