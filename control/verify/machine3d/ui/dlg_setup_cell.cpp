/*
 * Builds and drives a dialog that edits its own copy of the scene's environment groups, one tab at
 * a time. `groups` holds the state and the widgets mirror it: a command from a control writes to
 * the group of the current tab, then ShowTab() sets the controls again from that group. Edit()
 * takes a new picture or colour from one of two replaceable pickers and keeps it only if the
 * picker returns true. Nothing here writes back to the environment passed in, so a caller takes
 * the result from `groups`.
 */
#include "control/verify/machine3d/ui/dialog_texts.h"
#include "control/verify/machine3d/ui/dlg_setup_cell.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <filesystem>

#include "control/panels/setup_dialogs/setup_widgets.h"
#include "control/verify/machine3d/ui/dlg_texture.h"
#include "control/verify/machine3d/ui/texture_files.h"
#include "control/services/language/translate.h"
#include "platform/files/files.h"
#include "ui/controls/control_id.h"

namespace machine3d {

namespace {

// Shared by the picture, the colour swatch and the empty label, so that swapping them does not
// resize the dialog.
constexpr int kCellPreviewWidth = 228, kCellPreviewHeight = 162;



}  // namespace

CDlgSetupCell::CDlgSetupCell(std::string resourcePath, const Environment& initial, QWidget* parent)
    : CDlgBase(kTemplateId, parent), groups(initial), resourcePath_(std::move(resourcePath)) {
    setWindowTitle(QStringLiteral("Setup Cell"));
    SetHelpTopic(kHelpTopic);
    tabBar_ = new QTabBar(this);
    ui::set_control_id(tabBar_, kTabs);
    // The tab number is used directly as the index into `groups`, so these names must stay in the
    // order of the groups.
    for (const char* name : {"Backdrop", "Ground", "Building", "Floor", "Table"})
        tabBar_->addTab(QString::fromStdString(translated(name)));
    show_ = setup_ui::check(this, "&Show", kShow);
    auto* texture = new QGroupBox(QStringLiteral("Texture:"), this);
    ui::set_control_id(texture, kTextureGroup);
    picture_ = setup_ui::radio(texture, "&Picture", kPicture);
    colour_ = setup_ui::radio(texture, "Co&lor", kColour);
    auto* edit = setup_ui::button(texture, "&Edit...", kEdit);
    auto* radios = new QVBoxLayout(texture);
    radios->addWidget(picture_);
    radios->addWidget(colour_);
    radios->addWidget(edit);
    preview_ = new QLabel(this);
    ui::set_control_id(preview_, kPreview);
    preview_->setFixedSize(kCellPreviewWidth, kCellPreviewHeight);
    preview_->setAlignment(Qt::AlignCenter);
    swatch_ = new QFrame(this);
    ui::set_control_id(swatch_, kSwatch);
    swatch_->setFixedSize(kCellPreviewWidth, kCellPreviewHeight);
    swatch_->setFrameShape(QFrame::Box);
    swatch_->setAutoFillBackground(true);
    nothing_ = setup_ui::label(this, "", kNothing);
    nothing_->setFixedSize(kCellPreviewWidth, kCellPreviewHeight);
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(show_);
    left->addWidget(texture);
    left->addStretch(1);
    body->addLayout(left);
    body->addWidget(preview_);
    body->addWidget(swatch_);
    body->addWidget(nothing_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    setup_ui::ok_cancel(this, buttons, true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabBar_);
    layout->addLayout(body);
    layout->addLayout(buttons);
    // Connected only after the tabs are added: the first addTab() already emits currentChanged,
    // and ShowTab() would then use widgets that do not exist yet.
    connect(tabBar_, &QTabBar::currentChanged, this, [this](int tab) { SelectTab(tab); });
    pickTexture_ = [this](const std::string& folder, std::string& name) {
        CDlgTexture dialog(folder, name, this);
        if (dialog.DoModal() != QDialog::Accepted) return false;
        name = dialog.Chosen();
        return true;
    };
    // A cancelled colour dialog returns an invalid QColor; `colour` is then left as it was.
    pickColour_ = [this](int& colour) {
        const QColor chosen = QColorDialog::getColor(windows_colour(colour), this);
        if (!chosen.isValid()) return false;
        colour = colour_value(chosen);
        return true;
    };
    ShowTab();
}

// An empty function keeps the picker already set, so one of the two can be replaced alone.
void CDlgSetupCell::SetPickers(TexturePicker texture, ColourPicker colour) {
    if (texture) pickTexture_ = std::move(texture);
    if (colour) pickColour_ = std::move(colour);
}

void CDlgSetupCell::SelectTab(int tab) {
    // Also drops the -1 that a tab bar reports when it has no current tab.
    if (tab < 0 || tab >= kEnvironmentGroups) return;
    tab_ = tab;
    // This emits currentChanged and so calls SelectTab() again, but by then the index matches and
    // the nesting ends there.
    if (tabBar_->currentIndex() != tab) tabBar_->setCurrentIndex(tab);
    ShowTab();
}

// Sets every control from the current group. `showing_` is held meanwhile, so that
// OnControlCommand() does not take a command caused by setChecked() for the user's and write to
// the group.
void CDlgSetupCell::ShowTab() {
    showing_ = true;
    const EnvironmentGroup& g = Group();
    const bool table = tab_ == kTableGroup;
    show_->setChecked(g.show != 0);
    picture_->setChecked(g.isPicture != 0);
    colour_->setChecked(g.isPicture == 0);
    // The table has no texture of its own here: only Show.
    for (int id : {kTextureGroup, kPicture, kColour, kEdit}) {
        // Two separate conditions: the table hides these controls, while a group that is not shown
        // only disables them.
        setup_ui::show_control(this, id, !table);
        setup_ui::enable_control(this, id, g.show != 0);
    }
    // At most one of the two is true. A picture group without a texture name gives false for both,
    // as does the table, and then the empty label takes the place.
    const bool picture = !table && g.isPicture && !g.texture.empty();
    const bool colour = !table && !g.isPicture;
    if (picture) {
        const std::string file = (std::filesystem::path(texture_folder(resourcePath_, tab_)) / g.texture).string();
        preview_->setPixmap(QPixmap::fromImage(preview_picture(platform::resolve_path_nocase(file).string(), kCellPreviewWidth, kCellPreviewHeight)));
    }
    QPalette palette = swatch_->palette();
    palette.setColor(QPalette::Window, windows_colour(g.color));
    swatch_->setPalette(palette);
    preview_->setVisible(picture);
    swatch_->setVisible(colour);
    nothing_->setVisible(!picture && !colour);
    showing_ = false;
}

void CDlgSetupCell::Edit() {
    EnvironmentGroup& g = Group();
    if (g.isPicture) {
        // The picker works on a copy, so a name changed by a cancelled picker does not reach the
        // group.
        std::string name = g.texture;
        if (pickTexture_ && pickTexture_(texture_folder(resourcePath_, tab_), name)) g.texture = name;
    } else {
        int colour = g.color;
        if (pickColour_ && pickColour_(colour)) g.color = colour;
    }
    ShowTab();
}

bool CDlgSetupCell::OnControlCommand(int id, unsigned notification) {
    if (showing_) return CDlgBase::OnControlCommand(id, notification);
    switch (id) {
    case kShow: Group().show = show_->isChecked() ? 1 : 0; ShowTab(); return true;
    case kPicture: Group().isPicture = 1; ShowTab(); return true;
    case kColour: Group().isPicture = 0; ShowTab(); return true;
    case kEdit: Edit(); return true;
    default: return CDlgBase::OnControlCommand(id, notification);
    }
}

}  // namespace machine3d
