/*
 * Shows one row per address letter and edits the colour table `colors` by row number. That number
 * is the link between the parts: the same index picks the letter, the function text, the table
 * entry and its default. The first show fills the list and selects row 0; from then on a change of
 * row or a button ends in ShowSwatch, which repaints the swatch from the table. The buttons write
 * to `colors` at once and Cancel does not undo them, so the caller should take the table back only
 * after the dialog is accepted.
 */
#include "control/editor/dlg_code_colors.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>

#include "control/panels/dialogs/dialog_translation.h"
#include "control/editor/qt_code_color.h"
#include "control/services/language/ini_file.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"

namespace {

// The order must match code_color_key, since both are read with the same row number. Too many
// texts fail to compile, but too few leave null pointers at the end, which translated_function
// would then turn into a std::string.
constexpr std::array<const char*, kOtherColorIndex> kFunctions{"Comment Codes",
                                                               "A axis rotation coordinate",
                                                               "Compensation offset",
                                                               "Feed rate",
                                                               "Preparatory codes",
                                                               "Input selection number",
                                                               "Arc center, X coordinate",
                                                               "Arc center, Y coordinate",
                                                               "Arc center, Z coordinate",
                                                               "Angle of arc resolution / Loop counter",
                                                               "Miscellaneous codes",
                                                               "Block number",
                                                               "Subprogram starting block number",
                                                               "Subprogram reference number",
                                                               "Peck depth",
                                                               "Arc radius  / Drilling start point",
                                                               "Spindle speed",
                                                               "Tool selection",
                                                               "X axis coordinate - incremental",
                                                               "Y axis coordinate - incremental",
                                                               "Z axis coordinate - incremental",
                                                               "X axis motion coordinate",
                                                               "Y axis motion coordinate",
                                                               "Z axis motion coordinate"};

// The alpha channel is dropped; only red, green and blue are kept.
ColorRef from_qcolor(const QColor& c) { return make_rgb(c.red(), c.green(), c.blue()); }

// The English text doubles as the input for the translation and is returned unchanged when the
// section cannot be set.
std::string translated_function(int row) {
    std::string text = kFunctions[static_cast<std::size_t>(row)];
    shell::INIFile ini;
    if (ini.SetSection("DlgNCCodeColors")) ini.Translate(text);
    return text;
}

}  // namespace

// Gives the English text, untranslated. The row is not checked and must lie from 0 to
// kOtherColorIndex - 1.
const char* code_color_function(int row) { return kFunctions[static_cast<std::size_t>(row)]; }

// Builds the controls but leaves the list empty; showEvent fills it.
CDlgNCCodeColors::CDlgNCCodeColors(QWidget* parent)
    : QDialog(parent), list_(new QTreeWidget(this)), swatch_(new QFrame(this)) {
    setWindowTitle("NC Code Colors");
    ui::set_control_id(list_, 1388);
    ui::set_control_id(swatch_, 1292);
    list_->setColumnCount(2);
    list_->setHeaderLabels({"NC Code", "Function"});
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->header()->resizeSection(0, 60);
    swatch_->setFrameShape(QFrame::Box);
    swatch_->setMinimumSize(60, 24);
    swatch_->setAutoFillBackground(true);

    auto* choose = new QPushButton("...", this);
    auto* setDefault = new QPushButton(tr("Set Default Color"), this);
    auto* useDefaults = new QPushButton(tr("Use Defaults"), this);
    ui::set_control_id(choose, 1394);
    ui::set_control_id(setDefault, 1395);
    ui::set_control_id(useDefaults, 1396);
    connect(choose, &QPushButton::clicked, this, &CDlgNCCodeColors::ChooseColor);
    connect(setDefault, &QPushButton::clicked, this, &CDlgNCCodeColors::SetDefaultColor);
    connect(useDefaults, &QPushButton::clicked, this, &CDlgNCCodeColors::UseDefaults);
    // Fires for mouse, keyboard and setCurrentItem alike, so the swatch follows the selection
    // however it moves.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] { ShowSwatch(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Created without a parent, like `row` below; addLayout hands each to the layout that holds
    // it, which then owns it.
    auto* side = new QVBoxLayout;
    side->addWidget(swatch_);
    side->addWidget(choose);
    side->addWidget(setDefault);
    side->addWidget(useDefaults);
    side->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(list_, 1);
    row->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    resize(460, 420);
}

// Fills the list only while it is empty, so showing the dialog again keeps the rows and the
// selection. A caller that replaces `colors` between two shows must call SelectRow or Initialise
// to refresh the swatch.
void CDlgNCCodeColors::showEvent(QShowEvent* event) {
    if (list_->topLevelItemCount() == 0) Initialise();
    QDialog::showEvent(event);
}

// Clears first, so a repeated call does not double the rows.
void CDlgNCCodeColors::Initialise() {
    list_->clear();
    for (int i = 0; i < kOtherColorIndex; ++i) {
        // Comments have no address letter, so their row shows a semicolon instead.
        const QString code = i == kCommentColorIndex ? QString(";") : QString(QChar(code_color_key(i)));
        list_->addTopLevelItem(new QTreeWidgetItem({code, ui::qt_text(translated_function(i))}));
    }
    // 1395 and 1396 are the ids the constructor gives the two default buttons; change them in both
    // places together.
    const std::array<int, 3> ids{1750, 1395, 1396};
    translate_dialog(this, "DlgNCCodeColors", ids);
    SelectRow(0);
}

// Returns -1 when no row is current; the methods that index `colors` test for this first.
int CDlgNCCodeColors::SelectedRow() const {
    QTreeWidgetItem* item = list_->currentItem();
    return item ? list_->indexOfTopLevelItem(item) : -1;
}

// A row outside the list leaves the selection as it was. ShowSwatch is called directly because
// selecting the row that is already current emits no signal, and its colour may have changed.
void CDlgNCCodeColors::SelectRow(int row) {
    if (QTreeWidgetItem* item = list_->topLevelItem(row)) list_->setCurrentItem(item);
    ShowSwatch();
}

// The palette is changed as a copy and must be set back to take effect. With no current row, as
// while the list is being cleared, the swatch keeps its last colour.
void CDlgNCCodeColors::ShowSwatch() {
    const int row = SelectedRow();
    if (row < 0) return;
    QPalette palette = swatch_->palette();
    palette.setColor(QPalette::Window, to_qcolor(colors[static_cast<std::size_t>(row)]));
    swatch_->setPalette(palette);
}

// Reads the colour back from the widget rather than from `colors`, so it tells what the swatch
// shows.
QColor CDlgNCCodeColors::SwatchColor() const { return swatch_->palette().color(QPalette::Window); }

void CDlgNCCodeColors::ChooseColor() {
    const int row = SelectedRow();
    if (row < 0) return;
    const QColor chosen = QColorDialog::getColor(to_qcolor(colors[static_cast<std::size_t>(row)]), this);
    // A cancelled colour dialog returns an invalid colour, and the table then stays as it was.
    if (!chosen.isValid()) return;
    colors[static_cast<std::size_t>(row)] = from_qcolor(chosen);
    ShowSwatch();
}

// Resets the current row only; the other entries keep their edits.
void CDlgNCCodeColors::SetDefaultColor() {
    const int row = SelectedRow();
    if (row < 0) return;
    colors[static_cast<std::size_t>(row)] = default_code_colors()[static_cast<std::size_t>(row)];
    ShowSwatch();
}

// Replaces the whole table and needs no selected row, unlike the other two buttons.
void CDlgNCCodeColors::UseDefaults() {
    colors = default_code_colors();
    ShowSwatch();
}
