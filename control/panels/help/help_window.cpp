#include "control/panels/help/help_window.h"

#include <QApplication>
#include <algorithm>
#include <QFile>
#include <QKeyEvent>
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

QRect help_window_geometry(const QRect& mainWindow, const QRect& available) {
    constexpr int kShift = 200;
    QRect beside(mainWindow.left() + kShift, mainWindow.top(), mainWindow.width() - kShift, mainWindow.height());
    if (!available.isValid()) return beside;
    // A main window larger than the screen or partly off it (maximized with
    // its frame outside) must not take the help's title bar off the screen.
    const int width = std::min(std::max(beside.width(), kHelpWindowMinimumSize.width()), available.width());
    const int height = std::min(std::max(beside.height(), kHelpWindowMinimumSize.height()), available.height());
    const int left = std::clamp(beside.left(), available.left(), available.left() + available.width() - width);
    const int top = std::clamp(beside.top(), available.top(), available.top() + available.height() - height);
    return QRect(left, top, width, height);
}

void place_help_window(QWidget& window, const QRect& frame) {
    // The frame (title bar and borders) belongs to the rectangle: the window
    // manager adds it around the client area that resize() sets.
    const QSize margins = window.frameGeometry().size() - window.geometry().size();
    window.resize(frame.size() - margins);
    window.move(frame.topLeft());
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
    if (!resolved.isLocalFile()) return {};
    // The page's address is in the book; its file may be the shared base's.
    const auto file = book_.Locate(local_path(resolved));
    if (!file) return {};
    return QTextBrowser::loadResource(type, QUrl::fromLocalFile(QString::fromStdString(file->string())));
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), browser_(new HelpBrowser(this)) {
    setWindowTitle(tr("Help"));
    setAttribute(Qt::WA_DeleteOnClose);  // the service makes a new one when asked again
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    // Escape closes the help wherever the focus is in it, as in a dialog.
    browser_->installEventFilter(this);
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpWindow::ShowPage(const HelpBook& book, const std::filesystem::path& page) {
    browser_->SetBook(book);
    browser_->setSource(QUrl::fromLocalFile(QString::fromStdString(page.string())));
}
