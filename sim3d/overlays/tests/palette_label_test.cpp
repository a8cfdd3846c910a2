// Palettes made by the production line's commands, as the labels show them:
// mode 5 writes a palette's number in two digits although it hangs below its
// conveyor and has no text of its own, and a palette moving on keeps it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sim3d/cim/tests/cim_fixture.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/overlays/label_texts.h"

namespace ko3d::test {
namespace {

class PaletteLabelTest : public CimFixture {
protected:
    void SetUp() override {
        CimFixture::SetUp();
        std::vector<std::string> points;  // stations 1 and 4 at points 0 and 6 of 15
        for (int i = 0; i < 8; ++i) {
            const int station = i == 0 ? 1 : i == 3 ? 4 : 0;
            points.push_back(std::to_string(0.1 * i) + ",0.5," + std::to_string(station));
        }
        ASSERT_EQ(load("line.O2B", conveyor_file(points)), 1);
    }
    std::optional<std::string> label(int palette, int mode) {
        const RwClump clump = cim_state(context).palettes[0][static_cast<std::size_t>(palette)];
        const koObjectData* record = clump ? ObjectRecord(clump) : nullptr;
        if (!record) {
            ADD_FAILURE() << "palette " << palette << " has no record";
            return std::nullopt;
        }
        const std::optional<LabelText> text = ObjectLabel(context, clump, *record, mode, true);
        if (!text) return std::nullopt;
        return text->text;
    }
};

TEST_F(PaletteLabelTest, APaletteIsLabelledByItsNumber) {
    ASSERT_EQ(run("STOP 4 20 4"), 1);
    ASSERT_EQ(run("STOP 12 20 1"), 1);
    EXPECT_EQ(label(4, 5), "04");
    EXPECT_EQ(label(12, 5), "12");
    EXPECT_EQ(label(4, 1), std::nullopt);  // no internal id to show

    ASSERT_EQ(run("RELEASE 4 20 4"), 1);  // on to the next point
    EXPECT_EQ(label(4, 5), "04");
}

}  // namespace
}  // namespace ko3d::test
