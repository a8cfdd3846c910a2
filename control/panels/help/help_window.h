#pragma once
// The help window: shows the pages of one help book. Links to other pages of
// the book stay in the window; http, https and mailto links go to the
// desktop; any other link (other files, other schemes) is refused with a
// beep. Pictures are loaded only from inside the book.

#include <QRect>
#include <QSize>
#include <QTextBrowser>
#include <QWidget>
#include <filesystem>

#include "control/panels/help/help_book.h"

class QKeyEvent;
class QUrl;

enum class HelpLinkKind { Page, Outside, Refused };

struct HelpLink {
    HelpLinkKind kind = HelpLinkKind::Refused;
    QUrl target;  // the page (a local file URL) or the outside link
};

// What following `link` from the page `current` of `book` means.
HelpLink classify_help_link(const HelpBook& book, const QUrl& current, const QUrl& link);

// The smallest help window worth showing (when the main window is smaller).
inline constexpr QSize kHelpWindowMinimumSize{400, 300};

// A help window beside the main window: at its top, 200 pixels right of its
// left edge, 200 pixels narrower, as high as it; with a valid `available`
// area (the screen's, without panels) fitted into it, so that its title bar
// stays on the screen.
QRect help_window_geometry(const QRect& mainWindow, const QRect& available = QRect());

// Gives `window` the frame rectangle `frame` (title bar included).
void place_help_window(QWidget& window, const QRect& frame);

class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr);
    void SetBook(const HelpBook& book) { book_ = book; }
    const HelpBook& Book() const { return book_; }

    QVariant loadResource(int type, const QUrl& name) override;

private:
    void Follow(const QUrl& link);

    HelpBook book_{std::string()};
};

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // Shows `page` of `book` (the book's pages then stay reachable).
    void ShowPage(const HelpBook& book, const std::filesystem::path& page);
    HelpBrowser* Browser() const { return browser_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    HelpBrowser* browser_;
};
