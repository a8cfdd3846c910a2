#include "MivoSetup/sheet/prop_options.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "MivoSetup/app/inch_units.h"
#include "MivoSetup/app/setup_app.h"
#include "MivoSetup/sheet/configure_sheet.h"
#include "control/panels/dialogs/dialog_translation.h"
#include "control/services/common/message_box.h"
#include "ui/controls/control_id.h"
#include "ui/messages/window_message.h"
#include "ui/text/qt_strings.h"

namespace setup {
namespace {

QPushButton* make_button(const char* text, int id, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    ui::set_control_id(button, id);
    return button;
}

void report(const std::exception& error) {
    shell::show_message(std::string("The machine configuration objects failed:\n") + error.what(),
                        shell::MB_OK | shell::MB_ICONERROR);
}

}  // namespace

CPropOptions::CPropOptions(CTARKSetupApp& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("PropOptions");
    auto* layout = new QHBoxLayout(this);
    auto* installed = new QGroupBox("Installed &Options", this);
    ui::set_control_id(installed, 1356);
    auto* left = new QVBoxLayout(installed);
    list_ = new QListWidget(installed);
    ui::set_control_id(list_, kList);
    left->addWidget(list_);
    auto* hint = new QLabel("Check items to enable. Options with '...' have more settings.", installed);
    hint->setWordWrap(true);
    ui::set_control_id(hint, kHint);
    left->addWidget(hint);
    auto* buttons = new QHBoxLayout;
    defaults_ = make_button("Defa&ults", kDefaults, installed);
    remove_ = make_button("&Remove", kRemove, installed);
    reinstall_ = make_button("Re&install...", kReinstall, installed);
    make_button("Re&calc Files", kRecalc, installed)->hide();
    for (QPushButton* button : {defaults_, remove_, reinstall_}) buttons->addWidget(button);
    left->addLayout(buttons);
    auto* settings = new QGroupBox("Option Settings", this);
    ui::set_control_id(settings, 1357);
    auto* right = new QVBoxLayout(settings);
    area_ = new QWidget(settings);
    ui::set_control_id(area_, kArea);
    area_->setMinimumSize(260, 180);
    help_ = new QLabel(settings);
    help_->setWordWrap(true);
    ui::set_control_id(help_, kHelp);
    right->addWidget(area_, 1);
    right->addWidget(help_);
    layout->addWidget(installed, 1);
    layout->addWidget(settings, 1);

    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (showing_ || !model_) return;
        try {
            model_->Select(row);
        } catch (const std::exception& error) {
            report(error);
        }
        UpdateButtons();
    });
    connect(list_, &QListWidget::itemChanged, this, &CPropOptions::OnItemChanged);
    connect(list_, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem* item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    connect(defaults_, &QPushButton::clicked, this, [this] {
        if (model_) model_->LoadDefaults();
    });
    connect(remove_, &QPushButton::clicked, this, &CPropOptions::OnRemove);
    connect(reinstall_, &QPushButton::clicked, this, &CPropOptions::OnReinstall);
}

// The closing steps ran on the sheet's closing message, which every sheet
// sends before its pages go.
CPropOptions::~CPropOptions() = default;

void CPropOptions::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!opened_) {
        opened_ = true;
        OnInitDialog();
    }
    OnSetActive();
}

bool CPropOptions::OnInitDialog() {
    const QPoint at = area_->mapTo(this, QPoint(0, 0));
    const QSize size = area_->size().expandedTo(area_->minimumSize());
    const Qt::KeyboardModifiers keys = QApplication::queryKeyboardModifiers();
    const bool showHidden = (keys & Qt::ShiftModifier) && (keys & Qt::ControlModifier);
    model_ = std::make_unique<ConfigOptions>(makeManager);
    bool loaded = false;
    try {
        const std::string base =
            app_.MachineInfo() ? app_.MachineInfo()->GetConfigFolder() + "Machine.mcf" : app_.MachineMcf();
        loaded = model_->Load(app_.DataFolder(), base, showHidden, this,
                              kitoption::RECT{at.x(), at.y(), at.x() + size.width(), at.y() + size.height()});
        if (loaded) app_.SetMachineMcf(base);
    } catch (const std::exception& error) {
        report(error);
    }
    Show();
    const std::array<int, 7> translated{1356, 1357, kHint, kRemove, kReinstall, kRecalc, kDefaults};
    translate_dialog(this, "DlgOptions", translated);
    return loaded;
}

void CPropOptions::OnSetActive() {
    if (model_) model_->SetActive(inch_units());
}

bool CPropOptions::OnApply() {
    if (!model_) return true;
    try {
        return model_->Apply();
    } catch (const std::exception& error) {
        report(error);
        return false;
    }
}

void CPropOptions::Show() {
    showing_ = true;
    list_->clear();
    if (model_) {
        for (const ConfigOptionEntry& entry : model_->Entries()) {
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
    const bool loaded = model_ != nullptr;
    try {
        remove_->setEnabled(loaded && model_->RemoveEnabled());
        reinstall_->setEnabled(loaded && !model_->Removed().empty());
        defaults_->setEnabled(loaded && model_->DefaultsEnabled());
        help_->setText(loaded ? ui::qt_text(model_->HelpText()) : QString());
    } catch (const std::exception& error) {
        report(error);
    }
}

void CPropOptions::OnItemChanged(QListWidgetItem* item) {
    if (showing_ || !model_) return;
    const int row = list_->row(item);
    try {
        model_->SetTick(row, item->checkState() == Qt::Checked);
    } catch (const std::exception& error) {
        report(error);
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
        report(error);
    }
}

void CPropOptions::OnReinstall() {
    if (!model_) return;
    try {
        const std::vector<OptionListItem*> offered = model_->RemovedItems();
        std::vector<OptionListItem*> chosen;
        if (chooseReinstall) {
            chosen = chooseReinstall(offered);
        } else {
            CDlgReinstall dialog(offered, this);
            if (dialog.exec() != QDialog::Accepted) return;
            chosen = dialog.Chosen();
        }
        model_->Reinstall(chosen);
        Show();
    } catch (const std::exception& error) {
        report(error);
    }
}

bool CPropOptions::event(QEvent* event) {
    if (auto* message = ui::WindowMessage::from(event); message && message->message() == UWM_SHEET_CLOSING) {
        if (model_) {
            model_->SheetClosing(message->wParam() != 0);
            try {
                model_->Close();
            } catch (const std::exception& error) {
                report(error);
            }
        }
        return true;
    }
    return QWidget::event(event);
}

CDlgReinstall::CDlgReinstall(const std::vector<OptionListItem*>& removed, QWidget* parent)
    : QDialog(parent), removed_(removed) {
    setWindowTitle("Reinstall Options");
    setObjectName("Dialog9190");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Removed &Options", this);
    ui::set_control_id(group, 1356);
    auto* inner = new QVBoxLayout(group);
    list_ = new QListWidget(group);
    list_->setSortingEnabled(true);
    for (std::size_t i = 0; i < removed_.size(); ++i) {
        auto* item = new QListWidgetItem(ui::qt_text(translated_name(removed_[i]->option())));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, static_cast<int>(i));
        list_->addItem(item);
    }
    inner->addWidget(list_);
    layout->addWidget(group);
    auto* text = new QLabel("Check the options to reinstall, or press 'Cancel' leave the options removed.", this);
    ui::set_control_id(text, 1357);
    auto* warning = new QLabel(
        "Warning: Installing options that are not installed on your machine may cause the "
        "software to behave in an unpredictable manner.  For that reason, you should only "
        "reinstall options that are actually present.",
        this);
    warning->setWordWrap(true);
    ui::set_control_id(warning, 1364);
    layout->addWidget(text);
    layout->addWidget(warning);
    auto* buttons = new QDialogButtonBox(this);
    reinstall_ = buttons->addButton("Re&install...", QDialogButtonBox::AcceptRole);
    ui::set_control_id(reinstall_, 1008);
    reinstall_->setDefault(true);
    reinstall_->setEnabled(false);
    auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    ui::set_control_id(cancel, 2);
    layout->addWidget(buttons);
    connect(list_, &QListWidget::itemChanged, this, [this] { reinstall_->setEnabled(!Chosen().empty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const std::array<int, 5> translated{1356, 1357, 1364, 1008, 2};
    translate_dialog(this, "DlgReinstall", translated);
}

std::vector<OptionListItem*> CDlgReinstall::Chosen() const {
    std::vector<OptionListItem*> chosen;
    for (int i = list_->count() - 1; i >= 0; --i) {
        const QListWidgetItem* item = list_->item(i);
        if (item->checkState() == Qt::Checked) chosen.push_back(removed_[item->data(Qt::UserRole).toInt()]);
    }
    return chosen;
}

}  // namespace setup
