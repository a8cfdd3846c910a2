/*
 * Reads the picture names once, at construction, and adds them to the list in the same order, so a
 * row number is also an index into the names. A row change redraws the preview; OK or a double
 * click keeps the selected name. Start it through DoModal, since that is where a folder without
 * pictures is turned away.
 */
#include "control/verify/machine3d/ui/dlg_texture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QVBoxLayout>
#include <filesystem>

#include "control/panels/setup_dialogs/setup_widgets.h"
#include "control/verify/machine3d/ui/texture_files.h"
#include "ui/controls/control_id.h"

namespace machine3d {

namespace {
constexpr int kTexturePreviewWidth = 162, kTexturePreviewHeight = 120;
}  // namespace

CDlgTexture::CDlgTexture(const std::string& folder, const std::string& current, QWidget* parent)
    : CDlgBase(kTemplateId, parent), folder_(folder), names_(bmp_files(folder)) {
    setWindowTitle(QStringLiteral("Select Texture"));
    list_ = new QListWidget(this);
    ui::set_control_id(list_, kList);
    for (const std::string& name : names_) list_->addItem(QString::fromStdString(name));
    preview_ = new QLabel(this);
    ui::set_control_id(preview_, kPreview);
    preview_->setFixedSize(kTexturePreviewWidth, kTexturePreviewHeight);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setFrameShape(QFrame::Box);
    auto* row = new QHBoxLayout;
    row->addWidget(list_, 1);
    row->addWidget(preview_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    setup_ui::ok_cancel(this, buttons, false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowPreview(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    // The signals are connected by now, so selecting this row also draws its preview. A negative
    // result means no match, and no row is set.
    const int first = first_matching(names_, current);
    if (first >= 0) list_->setCurrentRow(first);
}

void CDlgTexture::ShowPreview() {
    const int row = list_->currentRow();
    // The row is -1 when nothing is selected. This must be tested before the cast to size_t, which
    // would turn -1 into a huge index.
    if (row < 0 || row >= static_cast<int>(names_.size())) {
        preview_->clear();
        return;
    }
    const std::string file = (std::filesystem::path(folder_) / names_[static_cast<std::size_t>(row)]).string();
    preview_->setPixmap(QPixmap::fromImage(preview_picture(file, kTexturePreviewWidth, kTexturePreviewHeight)));
}

int CDlgTexture::DoModal() {
    // Nothing to choose from: cancelled without a word.
    if (names_.empty()) return QDialog::Rejected;
    return exec();
}

void CDlgTexture::accept() {
    // Without a selected row OK ends as Cancel and leaves chosen_ as it was, so acceptance here
    // comes with a name from the list.
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(names_.size())) {
        reject();
        return;
    }
    chosen_ = names_[static_cast<std::size_t>(row)];
    QDialog::accept();
}

}  // namespace machine3d
