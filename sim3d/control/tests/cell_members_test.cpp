// The cell members of the dispatch table: a process-control panel drawn from
// the host's record, and the welding settings got and set by reference.
#include <cstring>

#include "sim3d/cell/process_control.h"
#include "sim3d/control/render_window.h"
#include "sim3d/control/tests/control_fixture.h"
#include "sim3d/engine/object_lookup.h"

namespace ko3d::test {
namespace {

using CellMembers = ControlFixture;

// A panel object with id 7 is created first, because the record finds the panel it draws by that
// id. The lamp's surface then shows that the state in the record reached the scene.
TEST_F(CellMembers, DrawProcessCtrlItemDrawsTheHostsRecord) {
    const auto control = make_control();
    // open3d answers 0 when no window opened, and the assertion below stops the test before the
    // pointer is used.
    RenderWindow* window = RenderWindow::of(static_cast<WindowId>(open3d(*control, 5)));
    ASSERT_TRUE(window);
    ASSERT_EQ(
        call_short(*control, "CreateAtLocation", {std::string("LEVELFLOW Tank1 7"), 0.0f, 0.0f, 0.0f, std::int16_t(0)}),
        1);
    ProcessCtrlItem item;
    std::strcpy(item.type, "LEVELFLOW");
    item.intId = 7;
    // The text fills the field to its last byte and leaves no terminating zero, so the drawing
    // cannot count on finding one.
    std::memset(item.display, '*', sizeof item.display);
    item.stopped = 0;
    item.outflow = 30;
    EXPECT_EQ(call_short(*control, "DrawProcessCtrlItem", {Variant::pointer(&item)}), 1);
    const RwClump lamp = RwFindTaggedClump(FindObjectByIntID(*window->context(), 7), 106);
    ASSERT_NE(lamp, 0u);
    RwReal a = 0, d = 0, s = 0;
    RwGetPolygonSurface(RwGetClumpPolygon(lamp, 0), &a, &d, &s);
    EXPECT_FLOAT_EQ(a, 0.8f);  // running
    // Only id 7 was created, so a record naming 8 finds no panel and the call answers 0.
    item.intId = 8;
    EXPECT_EQ(call_short(*control, "DrawProcessCtrlItem", {Variant::pointer(&item)}), 0);
}

TEST_F(CellMembers, WeldSettingSetsAndGetsByReference) {
    const auto control = make_control();
    ASSERT_TRUE(RenderWindow::of(static_cast<WindowId>(open3d(*control, 4))));
    // The last argument picks the direction: 0 stores the five values, 1 writes them back through
    // the references.
    EXPECT_EQ(call_short(*control, "WeldSetting",
                         {std::int16_t(3), std::int16_t(1), std::int16_t(50), std::int16_t(0), std::int16_t(0),
                          std::int16_t(0)}),
              1);
    Variant v, w, sp, g, r;
    EXPECT_EQ(call_short(*control, "WeldSetting",
                         {Variant::ref(v), Variant::ref(w), Variant::ref(sp), Variant::ref(g), Variant::ref(r),
                          std::int16_t(1)}),
              1);
    // Both start at 0, which differs from the stored 3 and 50, so a value that was not written
    // back shows.
    std::int16_t tap = 0, speed = 0;
    EXPECT_EQ(v.to(tap), platform::com::S_OK);
    EXPECT_EQ(sp.to(speed), platform::com::S_OK);
    EXPECT_EQ(tap, 3);
    EXPECT_EQ(speed, 50);
    EXPECT_TRUE(r.is_empty());  // pnReserved is left alone
    EXPECT_EQ(call_short(*control, "WeldCharacteristic", {Variant(std::int16_t(0)), std::int16_t(0)}), 0);
}

}  // namespace
}  // namespace ko3d::test
