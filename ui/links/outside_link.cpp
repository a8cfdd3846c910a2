/*
 * Opens web and mail links through the desktop after checking scheme and content. A replacement
 * opener, if set, receives only links that passed the same check.
 */
#include "ui/links/outside_link.h"

#include <QDesktopServices>

namespace ui {
namespace {

std::function<bool(const QUrl&)>& opener() {
    static std::function<bool(const QUrl&)> instance;
    return instance;
}

}  // namespace

bool is_outside_link(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    // A mail link has its address in the path, not the host, so each kind is tested for a
    // different non-empty part.
    if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool open_outside_link(const QUrl& url) {
    if (!is_outside_link(url)) return false;
    if (opener()) return opener()(url);
    return QDesktopServices::openUrl(url);
}

void set_outside_link_opener(std::function<bool(const QUrl&)> replacement) { opener() = std::move(replacement); }

}  // namespace ui
