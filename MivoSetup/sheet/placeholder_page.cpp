/*
 * Builds a page that shows one word-wrapped label at its top and remembers the template id it was
 * created with.
 */
#include "MivoSetup/sheet/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace setup {

PlaceholderPage::PlaceholderPage(int templateId, const QString& text, QWidget* parent)
    : QWidget(parent), templateId_(templateId) {
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addStretch(1);
}

}  // namespace setup
