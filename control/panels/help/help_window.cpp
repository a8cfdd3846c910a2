#include "control/panels/help/help_window.h"

#include <QApplication>
#include <QFile>
#include <QVBoxLayout>

#include "ui/links/outside_link.h"

namespace {

std::filesystem::path local_path(const QUrl& url) { return std::filesystem::path(url.toLocalFile().toStdString()); }

}  // namespace

HelpLink classify_help_link(const HelpBook& book, const QUrl& current, const QUrl& link) {
    if (ui::is_outside_link(link)) return {HelpLinkKind::Outside, link};
    const QUrl resolved = current.resolved(link);
    if (!resolved.isLocalFile()) return {};
    if (!book.Contains(local_path(resolved))) return {};
    return {HelpLinkKind::Page, resolved};
}

QRect help_window_geometry(const QRect& mainWindow) {
    constexpr int kShift = 200;
    return QRect(mainWindow.left() + kShift, mainWindow.top(), mainWindow.width() - kShift, mainWindow.height());
}

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::Follow);
}

void HelpBrowser::Follow(const QUrl& link) {
    const HelpLink target = classify_help_link(book_, source(), link);
    switch (target.kind) {
    case HelpLinkKind::Page: setSource(target.target); return;
    case HelpLinkKind::Outside:
        if (!ui::open_outside_link(target.target)) QApplication::beep();
        return;
    case HelpLinkKind::Refused: QApplication::beep(); return;
    }
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    const QUrl resolved = source().resolved(name);
    if (!resolved.isLocalFile() || !book_.Contains(local_path(resolved))) return {};
    return QTextBrowser::loadResource(type, resolved);
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), browser_(new HelpBrowser(this)) {
    setWindowTitle(tr("Help"));
    setAttribute(Qt::WA_DeleteOnClose);  // the service makes a new one when asked again
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
}

void HelpWindow::ShowPage(const HelpBook& book, const std::filesystem::path& page) {
    browser_->SetBook(book);
    browser_->setSource(QUrl::fromLocalFile(QString::fromStdString(page.string())));
}
