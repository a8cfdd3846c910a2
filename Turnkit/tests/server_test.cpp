// The server's classes and members through registration and dispatch.

#include <gtest/gtest.h>

#include "Turnkit/interfaces.h"
#include "Turnkit/tests/server_fixture.h"
#include "Turnkit/tools/tool_record.h"
#include "Turnkit/turnkit_api.h"
#include "control/kernel/core/geometry.h"

namespace turnkit {
namespace {

using namespace platform::com;
using testing::create;
using testing::get;
using Server = testing::ServerTest;

// An object of another server: it has IDispatch and nothing of ours.
class Stranger : public Implements<IDispatch> {
public:
    // Refuses every name and every id, so the server can learn nothing about a stranger by calling
    // it and has to recognise its own objects in another way.
    HRESULT id_of_name(std::string_view, DispId*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT invoke(DispId, unsigned, std::span<const Variant>, Variant*) override { return DISP_E_MEMBERNOTFOUND; }
};

std::shared_ptr<IDispatch> stranger() { return std::make_shared<Stranger>(); }

// A class is found by its name with or without the version suffix, in any case of letters, and by
// its class id in braces.
TEST_F(Server, ClassesByProgIdAndClassId) {
    for (const char* prog_id :
         {"Turnkit.Turnkit.1", "Turnkit.Turnkit", "TurnkitLibrary.TurnkitLibrary.1", "TurnkitLibrary.TurnkitLibrary",
          "Turnkit.TurnkitMaterial.1", "turnkit.turnkitmaterial"})
        EXPECT_NE(create(prog_id), nullptr);
    std::shared_ptr<ITTool> tool;
    EXPECT_EQ(create_instance(std::string(kClsidTTool), &tool), S_OK);
    std::shared_ptr<ITToolLibrary> library;
    EXPECT_EQ(create_instance("{aabb4277-d68a-11d0-a572-0000c0db62da}", &library), S_OK);
    std::shared_ptr<ITToolMaterial> material;
    EXPECT_EQ(create_instance(std::string(kClsidTToolMaterial), &material), S_OK);
    // The class is found but does not offer the library interface, so the error is about the
    // interface and not about an unknown class.
    EXPECT_EQ(create_instance(std::string(kClsidTTool), &library), E_NOINTERFACE);
}

TEST_F(Server, ToolMembersByNameAndById) {
    auto tool = create("Turnkit.Turnkit");
    EXPECT_EQ(get(*tool, "Valid"), Variant(std::int32_t{0}));
    // A tool created on its own belongs to no library slot and has the number -1, whereas tools in
    // a library count from 0.
    EXPECT_EQ(get(*tool, "ToolNumber"), Variant(std::int32_t{-1}));
    EXPECT_EQ(get(*tool, "LDepth"), Variant(100.0));
    // The second to fourth arguments are material, name and station; the loop below reads them
    // back as ids 19, 1 and 22.
    ASSERT_EQ(call(*tool, "DefineTool",
                   {std::int16_t(kTriangle), "Carbide", "Finisher", std::int16_t(4), std::int16_t(0), std::int16_t(1),
                    std::int32_t(1)}),
              S_OK);
    // Has to follow DefineTool, which sets the type. The two angles come back as ids 29 and 30,
    // and id 31 gives the second angle once more.
    ASSERT_EQ(call(*tool, "DefineTriangle", {0.03, 35.0, 55.0}), S_OK);
    // By dispatch id: 34 ToolType, 22 Station, 27 ToolReference, 35 Orientation, 37 Color.
    const std::pair<DispId, Variant> by_id[] = {{34, std::int16_t(kTriangle)},
                                                {22, std::int16_t(4)},
                                                {27, std::int32_t(0)},
                                                {35, std::int16_t(kInside)},
                                                {37, std::uint32_t(0x808000)},
                                                {29, 35.0},
                                                {30, 55.0},
                                                {31, 55.0},
                                                {19, "Carbide"},
                                                {1, "Finisher"}};
    // Calls invoke directly, so the numeric ids themselves are tested; clients bound to these
    // numbers would break if one changed.
    for (const auto& [id, expected] : by_id) {
        Variant value;
        EXPECT_EQ(tool->invoke(id, kPropertyGet, {}, &value), S_OK) << id;
        EXPECT_EQ(value, expected) << id;
    }
    // Writing the colour reports success but has no effect: the next read still gives 0x808000.
    EXPECT_EQ(put_property(*tool, "Color", std::uint32_t(0xFF)), S_OK);
    EXPECT_EQ(get(*tool, "Color"), Variant(std::uint32_t(0x808000)));
    EXPECT_EQ(put_property(*tool, "OffsetZ", 1.5), S_OK);
    EXPECT_EQ(get(*tool, "OffsetZ"), Variant(1.5));
    const std::string description = *get(*tool, "Description", {std::int32_t(0)}).as<std::string>();
    // 19 characters take in the whole first line, 17 and the line break, plus the first letter of
    // the second line.
    EXPECT_EQ(description.substr(0, 19), "Triangle - Inside\nD");
    EXPECT_EQ(call(*tool, "UndefineTool"), S_OK);
    EXPECT_EQ(get(*tool, "Orientation"), Variant(std::int16_t(kInside)));  // kept by the reset
    // Unlike the orientation, the offset goes back to zero.
    EXPECT_EQ(get(*tool, "OffsetZ"), Variant(0.0));
}

// The string form accepts a type the server does not know and stores it as it is, so the
// description has to cope with a 9.
TEST_F(Server, UnknownTypeHasAnEmptyDescription) {
    auto tool = create("Turnkit.Turnkit");
    ASSERT_EQ(put_property(*tool, "DefineAsString", "9\b_\b_\b"), S_OK);
    EXPECT_EQ(get(*tool, "ToolType"), Variant(std::int16_t(9)));
    // Filled beforehand, so that a call which succeeds without writing its result would be
    // noticed. The get helper starts from an empty Variant and could not show this.
    Variant text("left over");
    EXPECT_EQ(tool->invoke(8, kPropertyGet, std::vector<Variant>{std::int32_t(0)}, &text), S_OK);
    EXPECT_EQ(text, Variant(""));
}

TEST_F(Server, CopyAndCompareRefuseObjectsOfOtherServers) {
    auto tool = create("Turnkit.Turnkit");
    auto library = create("TurnkitLibrary.TurnkitLibrary");
    auto material = create("Turnkit.TurnkitMaterial");
    // The material comes from this server but is of the wrong class, the stranger is not ours at
    // all. Both are answered with S_FALSE, which counts as success in COM, so callers must compare
    // with S_OK and not just test for failure.
    for (const auto& other : {stranger(), material}) {
        EXPECT_EQ(call(*tool, "CopyTool", {other}), S_FALSE);
        EXPECT_EQ(call(*tool, "IsEquivalent", {other}), S_FALSE);
        EXPECT_EQ(call(*tool, "IsIdentical", {other}), S_FALSE);
        EXPECT_EQ(call(*library, "CopyLibrary", {other}), S_FALSE);
    }
    auto source = create("Turnkit.Turnkit");
    call(*source, "DefineTool",
         {std::int16_t(kThread), "HSS", "Thread", std::int16_t(2), std::int16_t(1), std::int16_t(0), std::int32_t(0)});
    call(*source, "DefineThread", {0.1});
    // Compared before the copy as well, so that the match afterwards is known to come from
    // CopyTool.
    EXPECT_EQ(call(*tool, "IsEquivalent", {source}), S_FALSE);
    EXPECT_EQ(call(*tool, "CopyTool", {source}), S_OK);
    EXPECT_EQ(call(*tool, "IsIdentical", {source}), S_OK);
    EXPECT_EQ(get(*tool, "Width"), Variant(0.1));
}

TEST_F(Server, HandlesAreIdsAndUnknownOnesAreRefused) {
    auto tool = create("Turnkit.Turnkit");
    call(*tool, "DefineTool",
         {std::int16_t(kButton), "HSS", "", std::int16_t(1), std::int16_t(1), std::int16_t(0), std::int32_t(1)});
    call(*tool, "DefineButton", {0.125});
    Variant curve;
    ASSERT_EQ(call(*tool, "CreateToolPolyline", {std::int16_t(0)}, &curve), S_OK);
    // The handle is a 32 bit number that the server looks up, not an address. That is how
    // TurnkitCurve can answer null for an id that has been freed, instead of following a stale
    // pointer.
    const std::int32_t id = *curve.as<std::int32_t>();
    ASSERT_NE(id, 0);
    ASSERT_NE(TurnkitCurve(id), nullptr);
    EXPECT_EQ(call(*tool, "FreeToolPoints", {id}), E_INVALIDARG);  // a curve is not a point list
    EXPECT_EQ(call(*tool, "FreeToolPolyline", {id}), S_OK);
    EXPECT_EQ(TurnkitCurve(id), nullptr);
    EXPECT_EQ(call(*tool, "FreeToolPolyline", {id}), E_INVALIDARG);  // freed already
    // A number that was not handed out is refused in the same way as one freed already.
    EXPECT_EQ(call(*tool, "FreeToolPolyline", {std::int32_t(0x12345678)}), E_INVALIDARG);

    Variant points, count;
    // Both results come back through arguments, so they are passed by reference: first the id of
    // the list, then the number of points.
    ASSERT_EQ(call(*tool, "CreateToolPoints", {Variant::ref(points), Variant::ref(count)}), S_OK);
    std::int32_t listed = 0;
    // The coordinates lie in one array as x, y pairs, so xy[0] and xy[2] are the x values of the
    // first two points. The pointer belongs to the server and is valid only until FreeToolPoints.
    const double* xy = TurnkitPoints(*points.as<std::int32_t>(), &listed);
    ASSERT_NE(xy, nullptr);
    EXPECT_EQ(listed, *count.as<std::int32_t>());
    EXPECT_GT(listed, 10);
    EXPECT_DOUBLE_EQ(xy[0], 0.125);  // the start point, then the first delivered point again
    EXPECT_DOUBLE_EQ(xy[2], 0.125);
    EXPECT_EQ(call(*tool, "FreeToolPoints", {points}), S_OK);
    EXPECT_EQ(TurnkitPoints(*points.as<std::int32_t>(), &listed), nullptr);
    // No drawing target with id 77 was registered, so the call is refused before anything is
    // drawn.
    EXPECT_EQ(call(*tool, "DrawTool",
                   {std::int32_t(77), std::int16_t(0), std::int16_t(0), std::int16_t(10), std::int16_t(10), 1.0}),
              E_INVALIDARG);
    EXPECT_EQ(
        call(*tool, "DrawToolDC", {id, std::int16_t(0), std::int16_t(0), std::int16_t(10), std::int16_t(10), 1.0}),
        E_INVALIDARG);
    // Releasing an id that is not a target returns false and does no harm.
    EXPECT_FALSE(TurnkitReleaseTarget(id));
}

TEST_F(Server, LoadingTheServerLeavesTheHostToleranceAlone) {
    // Plays the host: its tolerance is 0.000002 and the derived one 3 times that, 0.000006. Had
    // the server read with the host's value, the radius would be 10.01 * 0.000002 = 0.00002002
    // instead of 0.0001001.
    geo_set_tolerance(0.000002);
    geo_scale_tolerance(3.0);
    auto library = library_from("[Tool01]\nType=1\nRadius=0\n");
    // The server reads with its own tolerance (0.00001): 10.01 times it.
    EXPECT_EQ(get(*tool(*library, 1), "Radius"), Variant(10.01 * 0.00001));
    // Both values are checked after the library was created and read, so neither step may leave
    // the server's own tolerance behind.
    EXPECT_EQ(geo_tolerance(), 0.000002);
    EXPECT_DOUBLE_EQ(geo_derived_tolerance(), 0.000006);
}

}  // namespace
}  // namespace turnkit
