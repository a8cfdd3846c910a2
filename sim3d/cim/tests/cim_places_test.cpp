// Place positions by device type, and the refusals of places a device
// does not have, as case tables on plain device blocks.
#include <gtest/gtest.h>

#include <tuple>

#include "sim3d/cim/cim_places.h"
#include "sim3d/cim/cim_transfers.h"
#include "sim3d/cim/tests/cim_fixture.h"
#include "sim3d/objects/builder_support.h"

namespace ko3d::test {
namespace {

class CimPlacesTest : public CimFixture {};

// The device row's connect point, 1 mm up.
constexpr float kDefault = -1;

TEST_F(CimPlacesTest, PositionsAndHeadingsByType) {
    struct Case {
        const char* type;
        int place;
        float x, y, z, heading;
    } cases[] = {
        {"PROCST", 2, 0, 0.7f, 0, 180},
        {"PNEUST", 1, -0.1725f, 0.88f, 0.412f, 0},
        {"PNEUST", 4, 0.025f, 0.805f, -0.145f, 90},
        {"PNEUST", 6, 0, kDefault, 0, 0},  // beyond 4: the default place
        {"M4AS", 3, 0.1f, 0.166f, -0.16f, 180},
        {"M4AS", 4, -0.1f, 0.166f, -0.16f, 180},
        {"RTABLE", 1, 0.12f * 0.8660254f, 0.2045f, 0.06f, 0},
        {"RTABLE", 6, 0, 0.2045f, 0.12f, 0},
        {"RACK", 9, 0.06f, 0.02f, 0.06f, 0},
        {"BELTCVO", 3, -0.34f, 0.085f, 0, 0},
        {"M2AS", 2, 0.23f, kDefault, 0, 0},
        {"BUFFER", 57, 0, kDefault, 0, 0},  // a capacity of 1 takes any number
    };
    int id = 1;
    for (Case c : cases) {
        if (c.y == kDefault) c.y = ObjectTypeRow(FindObjectType(c.type))->connectPoint[1] + 0.001f;
        device(c.type, id);
        DevicePlace at;
        ASSERT_NE(GetDevicePlace(context, id, c.place, at), 0) << c.type << " " << c.place;
        EXPECT_NEAR(at.position[0], c.x, 1e-5) << c.type << " " << c.place;
        EXPECT_NEAR(at.position[1], c.y, 1e-5) << c.type << " " << c.place;
        EXPECT_NEAR(at.position[2], c.z, 1e-5) << c.type << " " << c.place;
        EXPECT_EQ(at.heading, c.heading) << c.type << " " << c.place;
        ++id;
    }
}

TEST_F(CimPlacesTest, PlacesADeviceDoesNotHaveAreRefusedByName) {
    device("RTABLE", 1);
    device("M4AS", 2);
    device("NXMAS", 3, 0, 0, 0, 2);  // no columns: nothing to divide by
    device("TABLE", 4);
    device("NXMAS", 5, 0, 0, 3, 2);
    struct Case {
        int device, place;
        const char* message;
    } cases[] = {
        {1, 7, "Cannot attach. Index for RTABLE101 cannot be 7."},
        {2, 0, "Cannot attach. Index for M4AS cannot be 0."},
        {2, 5, "Cannot attach to a M4AS device. Index 5 to high."},
        {3, 1, "Cannot attach. Index for NXMAS103 cannot be 1."},
        {4, 1, "Cannot attach to a TABLE device."},
        {5, 7, "Cannot attach. Index for NXMAS105 cannot be 7."},
        {9, 1, "Cannot find device 9."},
    };
    for (const Case& c : cases) {
        messages();
        DevicePlace at;
        EXPECT_EQ(GetDevicePlace(context, c.device, c.place, at), 0) << c.message;
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    }
    DevicePlace at;
    ASSERT_NE(GetDevicePlace(context, 5, 6, at), 0);  // column 3 of row 2
    EXPECT_NEAR(at.position[0], 0.11f + 2 * 0.238f, 1e-5);
    EXPECT_NEAR(at.position[1], 0.02f + 0.138f, 1e-5);
}

// A device placed turned by the loader carries its places round with it: a
// part created on a place stands where the place's world position says,
// and a hydraulic station's approach steps back the way the station faces.
TEST_F(CimPlacesTest, PlacesTurnWithTheirDevice) {
    ASSERT_EQ(load("line.O2B",
                   "[Objects]\nCount=4\n"
                   "OB1=RACK1,M4AS,3,3,-0.4,0,0.3,90,1,1,1,0,0,0,0,0,0,0,0,0,0\n"
                   "OB2=RACK2,M4AS,4,4,-0.4,0,-0.3,0,1,1,1,0,0,0,0,0,0,0,0,0,0\n"
                   "OB3=RACK3,M4AS,5,5,1.2,0,0.8,200,1,1,1,0,0,0,0,0,0,0,0,0,0\n"
                   "OB4=RACK4,M4AS,6,6,-1.5,0,-2,-30,1,1,1,0,0,0,0,0,0,0,0,0,0\n"),
              1);
    for (const auto& [device, place] : {std::pair{3, 1}, {4, 2}, {5, 3}, {6, 4}}) {
        const int part = 10 + device;
        ASSERT_EQ(run("CREATE " + std::to_string(part) + " 1 " + std::to_string(device) + " " + std::to_string(place)),
                  1);
        RwV3d standing{};
        RwGetClumpOrigin(object(part), &standing);
        PlaceInWorld at;
        ASSERT_NE(DevicePlaceWorld(context, device, place, at), 0) << device;
        EXPECT_NEAR(at.world.x, standing.x, 1e-5) << device;
        EXPECT_NEAR(at.world.y, standing.y, 1e-5) << device;
        EXPECT_NEAR(at.world.z, standing.z, 1e-5) << device;
    }
    for (const auto& [heading, dx, dz] :
         {std::tuple{0.0f, 0.0f, -0.1f}, {90.0f, -0.1f, 0.0f}, {-150.0f, 0.05f, 0.0866f}}) {
        const RwClump station = device("HYDRAST", 30 + static_cast<int>(heading));
        PlaceClump(context, station, 2, 0, 3, heading);
        RwV3d point{1, 1, 1};
        AbovePoint(context, station, point);
        EXPECT_NEAR(point.x, 1 + dx, 1e-4) << heading;
        EXPECT_NEAR(point.y, 1.05f, 1e-6) << heading;
        EXPECT_NEAR(point.z, 1 + dz, 1e-4) << heading;
    }
}

}  // namespace
}  // namespace ko3d::test
