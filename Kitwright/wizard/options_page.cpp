#include "Kitwright/wizard/options_page.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/text/qt_strings.h"
#include <QWizard>

#include "Kitwright/wizard/kitwright_dlg.h"

namespace kitwright {
CPropOptions::CPropOptions(CKitwrightApp& app) : CKitPage(app, kOptionsPage, "Select Machine Type", 268) {
    auto* layout = new QHBoxLayout(this);
    auto* installed = new QGroupBox("Installed &Options", this);
    auto* left = new QVBoxLayout(installed);
    list_ = new QListWidget(installed);
    list_->setObjectName("List1000");
    left->addWidget(list_);
    left->addWidget(new QLabel("Check items to enable.\nOptions with '...' have more settings.", installed));
    auto* buttons = new QHBoxLayout;
    defaults_ = new QPushButton("Defa&ults", installed);
    remove_ = new QPushButton("&Remove", installed);
    reinstall_ = new QPushButton("Re&install...", installed);
    reinstall_->setEnabled(false);
    auto* recalc = new QPushButton("Re&calc Files", installed);
    recalc->hide();
    buttons->addWidget(defaults_);
    buttons->addWidget(remove_);
    buttons->addWidget(reinstall_);
    left->addLayout(buttons);
    auto* settings = new QGroupBox("Option Settings", this);
    auto* right = new QVBoxLayout(settings);
    area_ = new QWidget(settings);
    area_->setObjectName("Area1004");
    area_->setMinimumSize(260, 160);
    help_ = new QLabel(settings);
    help_->setObjectName("Help1013");
    help_->setWordWrap(true);
    right->addWidget(area_, 1);
    right->addWidget(help_);
    layout->addWidget(installed, 1);
    layout->addWidget(settings, 1);

    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (showing_ || !model_) return;
        model_->Select(row);
        UpdateButtons();
    });
    connect(list_, &QListWidget::itemChanged, this, &CPropOptions::OnItemChanged);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    connect(defaults_, &QPushButton::clicked, this, [this] {
        if (model_) model_->LoadDefaults();
    });
    connect(remove_, &QPushButton::clicked, this, &CPropOptions::OnRemove);
    connect(reinstall_, &QPushButton::clicked, this, &CPropOptions::OnReinstall);
}

bool CPropOptions::HiddenOptionsAsked() {
    const Qt::KeyboardModifiers keys = QApplication::queryKeyboardModifiers();
    return (keys & Qt::ShiftModifier) && (keys & Qt::ControlModifier);
}

void CPropOptions::OnSetActive() {
    RecordIndex();
    try {
        if (!model_) {
            // The plug-in windows go where the placeholder lies, in page coordinates.
            const QPoint at = area_->mapTo(this, QPoint(0, 0));
            const QSize size = area_->size().expandedTo(area_->minimumSize());
            model_ = std::make_unique<InstalledOptions>(
                app_, this, kitoption::RECT{at.x(), at.y(), at.x() + size.width(), at.y() + size.height()});
        }
        model_->LoadOptionList(HiddenOptionsAsked());
        model_->Activate();
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
    Show();
}

void CPropOptions::Show() {
    showing_ = true;
    list_->clear();
    if (model_) {
        for (const OptionEntry& entry : model_->Entries()) {
            auto* item = new QListWidgetItem(ui::qt_text(entry.text));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(entry.ticked ? Qt::Checked : Qt::Unchecked);
            list_->addItem(item);
        }
        list_->setCurrentRow(model_->Selected());
    }
    showing_ = false;
    list_->setFocus();
    UpdateButtons();
}

void CPropOptions::UpdateButtons() {
    if (!model_) return;
    try {
        remove_->setEnabled(model_->RemoveEnabled());
        reinstall_->setEnabled(model_->ReinstallEnabled());
        defaults_->setEnabled(model_->DefaultsEnabled());
        help_->setText(ui::qt_text(model_->HelpText()));
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
}

void CPropOptions::OnItemChanged(QListWidgetItem* item) {
    if (showing_ || !model_) return;
    const int row = list_->row(item);
    try {
        model_->SetTick(row, item->checkState() == Qt::Checked);
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
    const bool ticked = model_->Entries().at(static_cast<std::size_t>(row)).ticked;
    if ((item->checkState() == Qt::Checked) != ticked) {
        const QSignalBlocker quiet(list_);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    if (list_->currentRow() != row) {
        showing_ = true;
        list_->setCurrentRow(row);
        showing_ = false;
    }
    UpdateButtons();
}

void CPropOptions::OnRemove() {
    if (!model_) return;
    try {
        if (model_->Remove()) Show();
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
}

void CPropOptions::OnReinstall() {
    if (!model_) return;
    try {
        const std::vector<OptionListItem*> offered = model_->Reinstallable();
        std::vector<OptionListItem*> chosen;
        if (chooseReinstall) {
            chosen = chooseReinstall(offered);
        } else {
            CDlgReinstall dialog(offered, this);
            if (dialog.exec() != QDialog::Accepted) return;
            chosen = dialog.Chosen();
        }
        model_->Reinstall(chosen);
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
    Show();
}

bool CPropOptions::validatePage() {
    if (!model_) return true;
    try {
        return model_->Next();
    } catch (const std::exception& error) {
        ReportFailure(error);
        return false;
    }
}

CDlgReinstall::CDlgReinstall(const std::vector<OptionListItem*>& removed, QWidget* parent)
    : QDialog(parent), removed_(removed) {
    setWindowTitle("Install Options");
    setObjectName("Dialog137");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Check the options to install and press 'Reinstall' to install them", this));
    auto* group = new QGroupBox("Available &Options", this);
    auto* inner = new QVBoxLayout(group);
    list_ = new QListWidget(group);
    for (std::size_t i = 0; i < removed_.size(); ++i) {
        auto* item = new QListWidgetItem(ui::qt_text(friendly_name(removed_[i]->option())));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, static_cast<int>(i));
        list_->addItem(item);
    }
    if (list_->count() > 0) list_->setCurrentRow(0);
    inner->addWidget(list_);
    layout->addWidget(group);
    auto* warning = new QLabel(
        "Warning: Installing options that are not installed on your machine may cause the "
        "software to behave in an unpredictable manner.  For that reason, you should only "
        "reinstall options that are actually present.",
        this);
    warning->setWordWrap(true);
    layout->addWidget(warning);
    auto* buttons = new QDialogButtonBox(this);
    reinstall_ = buttons->addButton("Re&install", QDialogButtonBox::AcceptRole);
    reinstall_->setDefault(true);
    reinstall_->setEnabled(false);
    buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(list_, &QListWidget::itemChanged, this, [this] { reinstall_->setEnabled(!Chosen().empty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::vector<OptionListItem*> CDlgReinstall::Chosen() const {
    std::vector<OptionListItem*> chosen;
    for (int i = list_->count() - 1; i >= 0; --i) {
        const QListWidgetItem* item = list_->item(i);
        if (item->checkState() == Qt::Checked) chosen.push_back(removed_[item->data(Qt::UserRole).toInt()]);
    }
    return chosen;
}

}  // namespace kitwright
