/*
 * Ties one view and one document together in a window that deletes itself once closed. The
 * document reports state changes, which renew the title, and it decides in closeEvent whether the
 * window may go.
 */
#include "control/editor/nc_child_frame.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "control/services/common/message_box.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_messages.h"
#include "control/editor/nc_view.h"
#include "ui/text/qt_strings.h"

// The document is given the view, so view_ must stay declared before doc_: members are initialised
// in the order of declaration.
CMDIOwnerDrawChildWnd::CMDIOwnerDrawChildWnd(QWidget* parent)
    : QWidget(parent), view_(new CNCLEditView(this)), doc_(new CNCDoc(view_, this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setFocusProxy(view_);
    connect(doc_, &CNCDoc::StateChanged, this, &CMDIOwnerDrawChildWnd::RenewTitle);
    RenewTitle();
}

void CMDIOwnerDrawChildWnd::RenewTitle() {
    const QString title = ui::qt_text(doc_->Title());
    if (windowTitle() != title) setWindowTitle(title);
}

void CMDIOwnerDrawChildWnd::closeEvent(QCloseEvent* event) {
    if (!doc_->CanCloseFrame()) {
        event->ignore();
        return;
    }
    if (!doc_->SaveModified()) {
        event->ignore();
        return;
    }
    // Asked once: the frame's own closing must not ask again.
    doc_->SetModifiedFlag(false);
    event->accept();
}
