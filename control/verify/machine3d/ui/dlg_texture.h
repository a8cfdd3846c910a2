#pragma once
// "Select Texture": the ".bmp" pictures of one texture folder in a list
// with a preview of the selected one. A folder without pictures ends the
// dialog as cancelled before it shows.

#include <string>
#include <vector>

#include "control/panels/dialogs/dlg_base.h"

class QLabel;
class QListWidget;

namespace machine3d {

class CDlgTexture : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 394;
    static constexpr int kList = 1388, kPreview = 1387;

    CDlgTexture(const std::string& folder, const std::string& current, QWidget* parent = nullptr);

    // Accepted with a chosen name, else rejected (at once without pictures).
    int DoModal();
    const std::string& Chosen() const { return chosen_; }
    const std::vector<std::string>& Names() const { return names_; }
    QListWidget* List() const { return list_; }
    QLabel* Preview() const { return preview_; }

public slots:
    void accept() override;

protected:
    std::string DialogSection() const override { return "DlgSelectTexture"; }
    std::vector<int> TranslatedControls() const override { return {1, 2}; }

private:
    void ShowPreview();

    std::string folder_, chosen_;
    std::vector<std::string> names_;
    QListWidget* list_ = nullptr;
    QLabel* preview_ = nullptr;
};

}  // namespace machine3d
