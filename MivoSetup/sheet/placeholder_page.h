#pragma once
// A page of the sheet whose content comes later (Options, Machine
// Configurations): its tab is in place so that the page order, "/i" and the
// Welcome page's link already lead to it.

#include <QWidget>

namespace setup {

class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    PlaceholderPage(int templateId, const QString& text, QWidget* parent = nullptr);
    int TemplateId() const { return templateId_; }

private:
    int templateId_;
};

}  // namespace setup
