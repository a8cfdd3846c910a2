/*
 * Lays out a tool chooser and tracks the selected entry, leaving the tool data and the drawing to
 * a derived class. That class calls SetPicture and AddTool to fill the frame, then StartSelection,
 * after which each change of the list goes through OnSelectionChanged to its ShowChosen. The
 * caller reads chosenTool and the dialog's result code to learn which tool was picked and whether
 * to select or insert it.
 */
#include "control/panels/setup_dialogs/sel_tool_dialog_base.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "control/panels/dialogs/dialog_translation.h"
#include "control/panels/help/context_help.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "control/services/language/ini_file.h"
#include "ui/controls/control_id.h"

// Leaves the list empty and the picture out. ShowChosen is pure virtual and cannot be called from
// here, which is why the first display waits for StartSelection.
CSelToolDialogBase::CSelToolDialogBase(int currentTool, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Select Tool For Use");
    chosenTool = currentTool;
    list_ = new QComboBox(this);
    ui::set_control_id(list_, kToolList);
    description_ = setup_ui::label(this, "", kDescription);
    description_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    description_->setMinimumWidth(220);

    auto* group = new QGroupBox("Select/Insert Tool", this);
    ui::set_control_id(group, kGroup);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(setup_ui::label(group, "", kExplanation));
    auto* select = setup_ui::button(group, "&Select Tool", kSelect);
    auto* insert = setup_ui::button(group, "&Insert Tool", kInsert);
    groupLayout->addWidget(select);
    groupLayout->addWidget(insert);
    auto* cancel = setup_ui::button(this, "Cancel", 2);
    auto* help = setup_ui::button(this, "&Help", 1280);

    auto* left = new QVBoxLayout;
    left->addWidget(setup_ui::label(this, "&Tool:", kToolLabel));
    left->addWidget(list_);
    pictureRow_ = new QHBoxLayout;
    pictureRow_->addWidget(description_, 1);
    left->addLayout(pictureRow_, 1);
    auto* currentRow = new QHBoxLayout;
    currentRow->addWidget(setup_ui::label(this, "Current Tool:", kCurrentLabel));
    current_ = setup_ui::label(this, "", kCurrent);
    currentRow->addWidget(current_, 1);
    left->addLayout(currentRow);
    auto* right = new QVBoxLayout;
    right->addWidget(group);
    right->addWidget(cancel);
    right->addWidget(help);
    right->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    // The button's id becomes the result of exec(): 1241 for Select, 1242 for Insert, while Cancel
    // gives QDialog::Rejected, 0.
    connect(select, &QPushButton::clicked, this, [this] { done(kSelect); });
    connect(insert, &QPushButton::clicked, this, [this] { done(kInsert); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { open_context_help(kHelpIndex); });
    add_help_key(this, kHelpIndex);
}

// Meant to be called once per dialog: each call inserts another widget at the left of the row,
// before the description.
void CSelToolDialogBase::SetPicture(QWidget* picture) {
    picture->setParent(this);
    ui::set_control_id(picture, kPicture);
    pictureRow_->insertWidget(0, picture);
}

// The tool number travels as item data, so the choice does not depend on the text or on the row.
// If no entry is marked current, the combo box selects the first one added.
void CSelToolDialogBase::AddTool(int number, const QString& text, bool current) {
    list_->addItem(text, number);
    if (current) list_->setCurrentIndex(list_->count() - 1);
}

void CSelToolDialogBase::SetCurrentText(const QString& text) { current_->setText(text); }

void CSelToolDialogBase::SetDescription(const QString& text) { description_->setText(text); }

// Call it once, after the list is filled. Connecting only now keeps AddTool's index changes from
// reaching ShowChosen early, and a second call would connect the handler twice.
void CSelToolDialogBase::StartSelection() {
    OnSelectionChanged();
    connect(list_, &QComboBox::currentIndexChanged, this, [this] { OnSelectionChanged(); });
}

// With nothing selected, ShowChosen gets -1 and chosenTool keeps its previous value.
void CSelToolDialogBase::OnSelectionChanged() {
    if (list_->currentIndex() < 0) {
        ShowChosen(-1);
        return;
    }
    chosenTool = list_->currentData().toInt();
    ShowChosen(chosenTool);
}

// Translation waits for the first show, when the derived constructor has finished; the flag keeps
// later shows from translating already translated text. Id 2 in the list is the Cancel button.
void CSelToolDialogBase::showEvent(QShowEvent* event) {
    if (!translated_) {
        translated_ = true;
        const int ids[] = {kGroup, kToolLabel, kExplanation, kCurrentLabel, kSelect, kInsert, 2};
        translate_dialog(this, "DlgSelTool", ids);
    }
    QDialog::showEvent(event);
}

// Numbers are padded to two digits and longer ones are kept whole: 7 gives "(T07)", 123 gives
// "(T123)".
QString sel_tool_item(int number, const std::string& name) {
    return QString::asprintf("(T%02d) %s", number, name.c_str());
}

// Both arguments are taken by value, so sorting and replacing leave the caller's strings alone.
// Each word is replaced in the result of the replacements before it.
std::string translate_tool_words(std::string text, std::vector<std::string> words) {
    // Longest first: a phrase such as "Outer Diameter" or "Tapered End Mill"
    // must be translated whole before the shorter word inside it is.
    std::stable_sort(words.begin(), words.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    shell::INIFile dictionary;
    dictionary.SetSection("Tools");
    for (const std::string& word : words) dictionary.TranslateSubstring(text, word);
    return text;
}

// Built on the first call and kept for the rest of the program, so the reference stays valid; copy
// it to add further words.
const std::vector<std::string>& common_tool_words() {
    static const std::vector<std::string> words = {"Undefined Tool", "External Tool", "Description", "Station",
                                                   "Radius",         "Diameter",      "Height",      "Width",
                                                   "Angle",          "Left",          "Right"};
    return words;
}
