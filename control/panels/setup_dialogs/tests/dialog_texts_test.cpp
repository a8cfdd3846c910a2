// Every set-up and password dialog as the operator sees it once shown: no
// label paints the "&" of a mnemonic, and opening one looks up no empty
// text (that is the "Cannot find NULL string" box).
#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "control/panels/dialogs/dlg_password.h"
#include "control/panels/setup_dialogs/dlg_axis_to_zero.h"
#include "control/panels/setup_dialogs/dlg_offsets.h"
#include "control/panels/setup_dialogs/dlg_ref_pt.h"
#include "control/panels/setup_dialogs/dlg_sel_tool.h"
#include "control/panels/setup_dialogs/dlg_set_value.h"
#include "control/panels/setup_dialogs/dlg_setup_cs.h"
#include "control/panels/setup_dialogs/dlg_soft_limits.h"
#include "control/panels/setup_dialogs/dlg_spindle.h"
#include "control/panels/setup_dialogs/tests/setup_fixture.h"
#include "control/tooling/tool_library.h"
#include "ui/controls/label_mnemonics.h"

namespace {

using namespace setup_testing;

// Two labels whose mnemonics reach the same field: one of them names the
// wrong field (Alt+Y would go to the X field).
std::vector<std::string> labels_sharing_a_field(QWidget& dialog) {
    std::map<QWidget*, int> reached;
    std::vector<std::string> shared;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->buddy() != nullptr && ++reached[label->buddy()] > 1) shared.push_back(label->text().toStdString());
    return shared;
}

// The labels of `dialog` that paint a mnemonic's "&".
std::vector<std::string> labels_showing_marks(QWidget& dialog) {
    std::vector<std::string> shown;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        const QString painted = ui::painted_label_text(*label);
        if (ui::has_mnemonic(painted) || painted.contains(QStringLiteral("&&"))) shown.push_back(painted.toStdString());
    }
    return shown;
}

class DialogTextsTest : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        StartMill();
        ui::install_label_mnemonics(*qApp);  // as the program does at start-up
        library.Load(userFolder.folder() + "Tools.INI");
        CTool drill;
        drill.Set(TOOL_DRILL, "HSS", "Centre drill", 0.125, 0, 2, 0, 2, 0, 0);
        library.SetTool(3, drill);
    }
    CToolLibrary library;
};

TEST_F(DialogTextsTest, NoLabelShowsItsMnemonicMarkAndNoneLooksUpAnEmptyText) {
    const std::pair<const char*, std::function<QDialog*()>> dialogs[] = {
        {"Goto", [&] { return new CDlgGoto(nullptr, ctx); }},
        {"Set Position", [&] { return new CDlgSetPosition(nullptr, ctx); }},
        {"Backlash", [&] { return new CDlgSetBacklash(nullptr, ctx); }},
        {"Soft Limits", [&] { return new CDlgSoftLimits(nullptr, ctx); }},
        {"Coordinate Systems", [&] { return new CDlgSetupCS(ctx); }},
        {"Tool Offsets", [&] { return new CDlgOffsets(nullptr, ctx); }},
        {"Set Axis To Zero", [&] { return new CDlgSetAxisToZero(nullptr, ctx); }},
        {"Home", [&] { return new CDlgRefPt(HomingFacts{}, nullptr, ctx); }},
        {"Spindle", [&] { return new CDlgSpindle(CDlgSpindle::kStandardTemplate, nullptr, ctx); }},
        {"Select Tool", [&] { return new CDlgSelTool(library, 3, false); }},
        {"Set Password", [] { return new CDlgSetPassword; }},
        {"Password", [] { return new CDlgEnterPassword; }},
    };
    for (const auto& [name, open] : dialogs) {
        presenter.shown.clear();
        std::unique_ptr<QDialog> dialog(open());
        dialog->show();
        QApplication::processEvents();
        EXPECT_EQ(labels_showing_marks(*dialog), std::vector<std::string>{}) << name;
        EXPECT_EQ(labels_sharing_a_field(*dialog), std::vector<std::string>{}) << name;
        EXPECT_EQ(presenter.texts(), std::vector<std::string>{}) << name;
        dialog->close();
    }
}

}  // namespace
