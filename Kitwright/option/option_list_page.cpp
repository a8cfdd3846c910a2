/*
 * Builds the controls of the options page and keeps them in step with the host's option list. A
 * click arrives as a Qt signal and goes to the list that Options() returns; the page then follows
 * that list's state, with Show rebuilding the rows and UpdateButtons setting the buttons and help
 * text. Rows and entries share their indexes, so Show has to run after entries are added, removed
 * or moved. While the page changes its own rows, showing_ or a signal blocker keeps the handlers
 * from taking that for a user's action.
 */
#include "Kitwright/option/option_list_page.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"

namespace kitoption {
namespace {

template <class T>
T* with_id(T* widget, int id) {
    ui::set_control_id(widget, id);
    return widget;
}

}  // namespace

OptionListPage::OptionListPage(QWidget* page, const Look& look) : page_(page) {
    auto* layout = new QHBoxLayout(page);
    auto* installed = with_id(new QGroupBox("Installed &Options", page), kInstalledGroup);
    auto* left = new QVBoxLayout(installed);
    list_ = with_id(new QListWidget(installed), kList);
    list_->setObjectName("List1000");
    left->addWidget(list_);
    auto* hint = with_id(new QLabel(look.hint, installed), kHint);
    hint->setWordWrap(look.hint_wraps);
    left->addWidget(hint);
    auto* buttons = new QHBoxLayout;
    defaults_ = with_id(new QPushButton("Defa&ults", installed), kDefaults);
    remove_ = with_id(new QPushButton("&Remove", installed), kRemove);
    reinstall_ = with_id(new QPushButton("Re&install...", installed), kReinstall);
    reinstall_->setEnabled(false);
    with_id(new QPushButton("Re&calc Files", installed), kRecalc)->hide();
    for (QPushButton* button : {defaults_, remove_, reinstall_}) buttons->addWidget(button);
    left->addLayout(buttons);
    auto* settings = with_id(new QGroupBox("Option Settings", page), kSettingsGroup);
    auto* right = new QVBoxLayout(settings);
    area_ = with_id(new QWidget(settings), kArea);
    area_->setObjectName("Area1004");
    area_->setMinimumSize(260, look.area_height);
    help_ = with_id(new QLabel(settings), kHelp);
    help_->setObjectName("Help1013");
    help_->setWordWrap(true);
    right->addWidget(area_, 1);
    right->addWidget(help_);
    layout->addWidget(installed, 1);
    layout->addWidget(settings, 1);

    // Options() belongs to the derived class and cannot be called during construction, so the
    // handlers ask for it when a signal arrives and leave the list alone while it is null.
    QObject::connect(list_, &QListWidget::currentRowChanged, page, [this](int row) {
        if (showing_ || !Options()) return;
        try {
            Options()->Select(row);
        } catch (const std::exception& error) {
            ReportFailure(error);
        }
        UpdateButtons();
    });
    QObject::connect(list_, &QListWidget::itemChanged, page, [this](QListWidgetItem* item) { OnItemChanged(item); });
    // Toggling the box raises itemChanged, so a double click takes the same path as a click on the
    // box.
    QObject::connect(list_, &QListWidget::itemDoubleClicked, page, [](QListWidgetItem* item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    QObject::connect(defaults_, &QPushButton::clicked, page, [this] {
        if (Options()) Options()->LoadDefaults();
    });
    QObject::connect(remove_, &QPushButton::clicked, page, [this] { OnRemove(); });
    QObject::connect(reinstall_, &QPushButton::clicked, page, [this] { OnReinstall(); });
}

// The handlers capture `this` but are tied to the page, which would keep them connected after this
// object is gone. The controls must still exist here, as they are named as senders.
OptionListPage::~OptionListPage() {
    for (QObject* sender : std::initializer_list<QObject*>{list_, defaults_, remove_, reinstall_})
        QObject::disconnect(sender, nullptr, page_, nullptr);
}

bool OptionListPage::HiddenOptionsAsked() {
    // Asks for the keys held at this moment, where keyboardModifiers() would report the state as
    // of the last event.
    const Qt::KeyboardModifiers keys = QApplication::queryKeyboardModifiers();
    return (keys & Qt::ShiftModifier) && (keys & Qt::ControlModifier);
}

RECT OptionListPage::Placement() const {
    const QPoint at = area_->mapTo(page_, QPoint(0, 0));
    // Before the layout has run the area can be smaller than its minimum, so the larger value
    // counts in each direction: an area at (300, 20) measuring 100 by 30, with a minimum of 260 by
    // 160, gives {300, 20, 560, 180}.
    const QSize size = area_->size().expandedTo(area_->minimumSize());
    return RECT{at.x(), at.y(), at.x() + size.width(), at.y() + size.height()};
}

void OptionListPage::Show() {
    showing_ = true;
    list_->clear();
    if (OptionList* options = Options()) {
        for (const OptionEntry& entry : options->Entries()) {
            auto* item = new QListWidgetItem(ui::qt_text(entry.text));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(entry.ticked ? Qt::Checked : Qt::Unchecked);
            list_->addItem(item);
        }
        list_->setCurrentRow(options->Selected());
    }
    showing_ = false;
    list_->setFocus();
    UpdateButtons();
}

void OptionListPage::UpdateButtons() {
    OptionList* options = Options();
    // RemoveEnabled asks the option itself whether it is permanent, and that call can throw.
    try {
        remove_->setEnabled(options && options->RemoveEnabled());
        reinstall_->setEnabled(options && options->ReinstallEnabled());
        defaults_->setEnabled(options && options->DefaultsEnabled());
        help_->setText(options ? ui::qt_text(options->HelpText()) : QString());
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
}

void OptionListPage::OnItemChanged(QListWidgetItem* item) {
    OptionList* options = Options();
    if (showing_ || !options) return;
    const int row = list_->row(item);
    try {
        options->SetTick(row, item->checkState() == Qt::Checked);
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
    // An AlwaysEnabled option keeps its tick whatever was clicked.
    const bool ticked = options->Entries().at(static_cast<std::size_t>(row)).ticked;
    if ((item->checkState() == Qt::Checked) != ticked) {
        // Blocks the list's itemChanged, which would come back here; the model's own signal still
        // gets through, so the box is repainted.
        const QSignalBlocker quiet(list_);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    if (list_->currentRow() != row) {
        // SetTick has already selected this row, so the row change must not call Select again.
        showing_ = true;
        list_->setCurrentRow(row);
        showing_ = false;
    }
    UpdateButtons();
}

void OptionListPage::OnRemove() {
    if (!Options()) return;
    try {
        if (Options()->Remove()) Show();
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
}

void OptionListPage::OnReinstall() {
    if (!Options()) return;
    try {
        const std::vector<OptionListItem*> offered = Offered();
        std::vector<OptionListItem*> chosen;
        if (chooseReinstall)
            chosen = chooseReinstall(offered);
        else if (!ChooseInDialog(offered, chosen))
            return;
        Options()->Reinstall(chosen);
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
    // Runs after a failure too: records ahead of the failing one may have come back already, and
    // the rows must match the entries.
    Show();
}

}  // namespace kitoption
