/*
 * Checks that a package build followed by a configuration disk leaves no progress window on
 * screen. The build reports to one QtProgress and its writer callback to another, so both windows
 * have to be gone by the time the dialogs are counted.
 */
#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

#include "Kitwright/core/config_disk.h"
#include "Kitwright/core/package_build.h"
#include "Kitwright/core/tests/kit_fixture.h"
#include "Kitwright/wizard/qt_progress.h"

namespace kitwright {
namespace {

using testing::KitFixture;

int visible_dialogs() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(widget) && widget->isVisible()) ++count;
    return count;
}

using ProgressWindow = KitFixture;

TEST_F(ProgressWindow, NoWindowIsLeftOnceTheBuildAndTheDiskAreDone) {
    on_platform();
    install("KitSimCtl");
    ASSERT_TRUE(create_machine_mci(app()));
    app().Settings().WriteString("Drives", "A", tree.path("floppy").c_str());
    std::filesystem::create_directories(tree.path("floppy"));
    // Still alive when the dialogs are counted, so the build itself has to close this window; the
    // writer's own goes with its scope at the latest.
    QtProgress progress;
    const MediumWriter writer = [this](BuildMode, const std::string& archive, char letter) -> long {
        QtProgress shown;
        return write_config_disk(app(), archive, floppy_target(app(), letter), true, shown);
    };
    ASSERT_TRUE(build_package(app(), BuildMode::kConfigDisk, 'A', progress, writer));
    QApplication::processEvents();
    EXPECT_EQ(visible_dialogs(), 0);
}

}  // namespace
}  // namespace kitwright
