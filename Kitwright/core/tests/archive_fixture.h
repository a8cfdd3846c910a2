#pragma once
// The sample platform's finished archive beside floppy A, a temporary folder:
// where the configuration disk and the install media start from.

#include <filesystem>
#include <string>

#include "Kitwright/core/package_build.h"
#include "Kitwright/core/progress.h"
#include "Kitwright/core/tests/kit_fixture.h"

namespace kitwright::testing {

class ArchiveFixture : public KitFixture {
protected:
    void SetUp() override {
        on_platform();
        install("KitSimCtl");
        ASSERT_TRUE(create_machine_mci(app()));
        NoProgress none;
        ASSERT_TRUE(build_package(app(), BuildMode::kArchiveOnly, 'A', none, {}));
        std::filesystem::create_directories(tree.path("floppy"));
        app().Settings().WriteString("Drives", "A", tree.path("floppy").c_str());
    }
    std::string archive() const { return prog() + "123-11AA-1234/"; }
};

}  // namespace kitwright::testing
