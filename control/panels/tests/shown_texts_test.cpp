// Texts as the operator reads them: a "~" of a message or of a translated
// label is a line break, and a dialog's translation skips the controls that
// have no text instead of raising "Cannot find NULL string".
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <array>

#include "control/panels/dialogs/dialog_translation.h"
#include "control/panels/dialogs/qt_message_presenter.h"
#include "control/panels/tests/message_box_reader.h"
#include "control/services/testing/recording_presenter.h"
#include "ui/controls/control_id.h"

namespace {

constexpr const char* kLowerAll = "All Tool Stations must first be lowered~and the Draw Bar must be Clamped.";

TEST(ShownTexts, AMessageBoxBreaksItsLinesAtTheTilde) {
    QtMessagePresenter presenter;
    QString seen;
    panels_testing::read_message_box([&] { presenter.show(kLowerAll, shell::MB_OK | shell::MB_ICONWARNING, 0); },
                                     [&](QMessageBox& box) { seen = box.text(); });
    EXPECT_EQ(seen.toStdString(), "All Tool Stations must first be lowered\nand the Draw Bar must be Clamped.");
}

TEST(ShownTexts, TranslationBreaksLabelLinesAndSkipsControlsWithoutText) {
    shell::testing::RecordingPresenter presenter;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* message = new QLabel(kLowerAll, &window);
    auto* filledLater = new QLabel(&window);
    auto* field = new QLineEdit(&window);
    ui::set_control_id(message, 1719);
    ui::set_control_id(filledLater, 1236);
    ui::set_control_id(field, 1240);
    layout->addWidget(message);
    layout->addWidget(filledLater);
    layout->addWidget(field);
    const std::array<int, 3> ids{1719, 1236, 1240};
    EXPECT_EQ(translate_dialog(&window, "DlgSelTool", ids), 1);
    EXPECT_EQ(message->text().toStdString(),
              "All Tool Stations must first be lowered\nand the Draw Bar must be Clamped.");
    EXPECT_TRUE(filledLater->text().isEmpty());
    EXPECT_EQ(presenter.texts(), std::vector<std::string>{});
}

}  // namespace
