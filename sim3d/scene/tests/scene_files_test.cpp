// Scene files: the row reader and writer, loading objects with their
// checks, the reset's order, the cell file's extras and log, the load
// entry's refusals, and saving back over an older file, parts hanging
// below other objects included.
#include <gtest/gtest.h>

#include "platform/profile/profile.h"
#include "sim3d/engine/scene_hooks.h"
#include "sim3d/scene/environment.h"
#include "sim3d/scene/object_rows.h"
#include "sim3d/scene/object_transforms.h"
#include "sim3d/scene/scene_files.h"
#include "sim3d/scene/scene_saving.h"
#include "sim3d/scene/tests/scene_fixture.h"

namespace ko3d::test {
namespace {

// A row as text and what should be read from it. When object is false the row stands for an empty
// place, and the remaining fields are not compared.
struct RowCase {
    const char* text;
    bool object;
    const char* name;
    const char* type;
    int intId, extId;
    float x, y, heading, scale0;
    int placement, capacity, material;
};

TEST(ObjectRowTest, RowsReadWithTheirSeparatorsAndMissingValues) {
    // Commas, blanks and tabs may be mixed between values. A missing whole number reads as 998 and
    // a missing decimal one as 999. Fractions in whole-number places are cut towards zero: 2.7
    // gives 2, -3.9 gives -3 and 4.99 gives 4.
    const RowCase cases[] = {
        {"Box1,BOX,4,7,1.5,0.8,-2,90,0.1,0.2,0.3,1,0.5,8,2,3,255,1,1,99,6", true, "Box1", "BOX", 4, 7, 1.5f, 0.8f, 90,
         0.1f, 1, 8, 6},
        {"Box1 \t BOX, 4 ,7 1.5\t0.8 -2 90", true, "Box1", "BOX", 4, 7, 1.5f, 0.8f, 90, 999, 998, 998, 998},
        {"OnlyName BOX", true, "OnlyName", "BOX", 998, 998, 999, 999, 999, 999, 998, 998, 998},
        {"Cut,BOX,2.7,-3.9,0,0,0,0,1,1,1,4.99", true, "Cut", "BOX", 2, -3, 0, 0, 0, 1, 4, 998, 998},
        {"NULL", false, "", "", 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"  NULL  ", false, "", "", 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.text);
        SceneObjectRow row;
        ASSERT_EQ(ParseObjectRow(c.text, row), c.object);
        // The reader answers false for a NULL row, blanks around the word included, and there is
        // no record worth comparing after that.
        if (!c.object) continue;
        EXPECT_STREQ(row.record.name, c.name);
        EXPECT_STREQ(row.record.type, c.type);
        EXPECT_EQ(row.record.intId, c.intId);
        EXPECT_EQ(row.record.extId, c.extId);
        EXPECT_FLOAT_EQ(row.position[0], c.x);
        EXPECT_FLOAT_EQ(row.position[1], c.y);
        EXPECT_FLOAT_EQ(row.heading, c.heading);
        EXPECT_FLOAT_EQ(row.record.scale[0], c.scale0);
        EXPECT_EQ(row.record.placement, c.placement);
        EXPECT_EQ(row.record.capacity, c.capacity);
        EXPECT_EQ(row.record.material, c.material);
    }
    // A name longer than the record holds is cut; a row past 254 characters loses its tail.
    SceneObjectRow row;
    ASSERT_TRUE(ParseObjectRow(std::string(40, 'N') + ",BOX", row));
    // 31 characters and the closing zero are kept, so the name stays a proper string however long
    // the row's name is.
    EXPECT_EQ(std::string(row.record.name), std::string(31, 'N'));
    // "B,BOX,1," takes 8 characters and the blanks 250, so the 5 is character 259. It lies behind
    // the cut at 254, and the external id reads as missing, 998.
    ASSERT_TRUE(ParseObjectRow("B,BOX,1," + std::string(250, ' ') + "5", row));
    EXPECT_EQ(row.record.extId, 998);
}

TEST(ObjectRowTest, WriterFormatReadsBackAndWritesNoEnvelope) {
    koObjectData r;
    std::strcpy(r.name, "Table1");
    std::strcpy(r.type, "TABLE");
    r.intId = 3;
    r.extId = 12;
    r.scale[0] = 1.2f;
    r.scale[1] = 0.8f;
    r.scale[2] = 0.75f;
    r.placement = 1;
    r.slideLength = 0.25f;
    r.capacity = 4;
    r.envelopeShown = 1;
    r.typeIndex = 129;
    r.color = 0x00FF00;
    const float at[3] = {-1.5f, 0, 2};
    // Place and heading are passed separately from the record. The writer puts them between the
    // ids and the scale, in the order in which the reader expects them.
    const std::string text = FormatObjectRow(r, at, 45);
    // Decimal values carry six digits and the colour 0x00FF00 is written as the plain number
    // 65280. The envelope's place holds 0 although the record has it shown.
    EXPECT_EQ(text,
              "Table1,TABLE,3,12,-1.500000,0.000000,2.000000,45.000000,1.200000,0.800000,0.750000,1,0.250000,4,0,0,"
              "65280,0,0,129,0");
    SceneObjectRow row;
    ASSERT_TRUE(ParseObjectRow(text, row));
    EXPECT_EQ(row.record.color, 0x00FF00);
    // The envelope is a matter of display and is not kept in files: it was 1 in the record and
    // comes back as 0.
    EXPECT_EQ(row.record.envelopeShown, 0);
    EXPECT_FLOAT_EQ(row.record.slideLength, 0.25f);
}

// Writes small scene files into the temporary folder, loads them through the real entry points and
// checks the objects, the messages and the hook calls. Tests that care about steps put their own
// functions into scene_hooks(), which TearDown empties.
class SceneFileTest : public SceneFixture {
protected:
    void TearDown() override {
        scene_hooks() = {};
        // As in the other scene tests, the environment goes before the base fixture takes its
        // scene down.
        FreeEnvironment(context);
        SceneFixture::TearDown();
    }
    std::vector<std::string> texts() const { return box_texts(); }
    // The ids come in the order of the creation notices, so comparing the list also checks the
    // order in which rows were loaded.
    std::vector<std::intptr_t> created() const {
        std::vector<std::intptr_t> ids;
        for (const Notice& n : objectsHost.notices) {
            if (n.message == WM_SIM_OBJECT_CREATED) ids.push_back(n.id);
        }
        return ids;
    }
    // The text ends inside [General], so a test can add keys such as FloorSize before it opens its
    // next section. Pictures are off, so no texture file is needed.
    static constexpr const char* kEnvironment = "[General]\nShowFloor=1\nFloorIsPicture=0\nShowGround=0\n";
};

TEST_F(SceneFileTest, ObjectsLoadWithNullRowsSkippedAndBadRowsReported) {
    const std::string file = write_file("cell.3DO", std::string(kEnvironment) +
                                                        "FloorSize=6.0 4.0\n"
                                                        "[Objects]\nCount=7\n"
                                                        "OB1=Box1,BOX,1,0,1,-0.5,2,90,0.1,0.1,0.1,1,0,1,0,0,0,1,0,0,0\n"
                                                        "OB2=NULL\n"
                                                        "OB3=Table1,TABLE,2,5,0,0,0,0,1,1,1,0,0,0,0,0,0,0,0,0,0\n"
                                                        "OB4=Ufo1,UFO,3,0\n"
                                                        "OB5=Box2,BOX,1,0\n"
                                                        "OB6=Box3,BOX,6,5\n"
                                                        "OB7=Bare,BOX\n");
    // In this mode the file kind .3DO is loaded as a scene of objects. The mode is set before the
    // call because the load entry decides by it.
    engine().mode = kModeKelvast;
    ASSERT_EQ(SimLoad3DFile(file), 1);
    EXPECT_EQ(object_count(), 3);
    // Three of seven rows become objects. The row "Bare,BOX" gives no id, so its object gets 998,
    // the value for a missing whole number.
    EXPECT_EQ(created(), (std::vector<std::intptr_t>{1, 2, 998}));
    // A bad row costs only itself: each one gives a message, in row order, and loading goes on.
    // Box2 repeats internal id 1 of Box1, and Box3 repeats external id 5 of Table1.
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "Error:\nThe type UFO is not defined.",
                           "Error:\nThe internal id 1 already exist.\nCannot load object Box2 from INI file.",
                           "Error:\nThe external id 5 already exist.\nCannot load object Box3 from INI file.",
                       }));
    // A negative height stands on the floor; the heading is the row's.
    const RwClump box = FindObjectByIntID(context, 1);
    RwV3d at;
    RwGetClumpOrigin(box, &at);
    // The row gives a height of -0.5; the object is lifted to 0.
    EXPECT_NEAR(at.y, 0, 1e-5);
    EXPECT_EQ(context.floorSize[0], 6);
    EXPECT_EQ(context.floorSize[1], 4);
    EXPECT_EQ(context.sceneFile, file);
    ASSERT_NE(context.floorClump, 0u);
    // ShowGround=0 in the file keeps the land away while the floor is built.
    EXPECT_EQ(context.landClump, 0u);
    // The bare row's position reads 999 everywhere.
    RwGetClumpOrigin(FindObjectByIntID(context, 998), &at);
    EXPECT_NEAR(at.x, 999, 1e-3);
    EXPECT_NEAR(at.z, 999, 1e-3);
}

TEST_F(SceneFileTest, CountFarBeyondTheRowsLoadsTheRowsThereAre) {
    const std::string file = write_file("huge.3DO", "[Objects]\nCount=2000000000\nOB1=B1,BOX,1,0\nOB3=B3,BOX,3,0\n");
    engine().mode = kModeKelvast;
    ASSERT_EQ(SimLoad3DFile(file), 1);
    // The huge Count is only an upper limit and must not cost time or memory in its own measure.
    // The gap at OB2 does not end the loading, and both rows may carry external id 0: that value
    // is not treated as a duplicate.
    EXPECT_EQ(created(), (std::vector<std::intptr_t>{1, 3}));
}

TEST_F(SceneFileTest, ReachingTypesRegisterAsRobotsWhileTheTableHasRoom) {
    const std::string file =
        write_file("robots.3DC", std::string(kEnvironment) +
                                     "[Objects]\nCount=3\nOB1=R1,KO9,1,0,0,0,0,0,1,1,1\nOB2=B1,BOX,2,0,1,0,0,0,1,1,1\n"
                                     "OB3=R2,KO9,3,0,2,0,0,0,1,1,1\n");
    std::vector<int> cell, line;
    int full = 1;  // robots the table holds already
    // The hook reads full by reference, so changing the variable later changes what the next load
    // sees without a new hook.
    scene_hooks().cellRobotCount = [&](SimWindowContext&) { return full; };
    scene_hooks().registerCellRobot = [&](SimWindowContext&, RwClump c) { cell.push_back(ObjectRecord(c)->intId); };
    scene_hooks().registerLineRobot = [&](SimWindowContext&, RwClump c) { line.push_back(ObjectRecord(c)->intId); };
    ASSERT_EQ(LoadSceneObjects(file), 1);
    // The two KO9 rows are registered in row order, and the box between them is passed over.
    EXPECT_EQ(cell, (std::vector<int>{1, 3}));
    EXPECT_TRUE(line.empty());
    // With a full table the load still succeeds and the robots stay in the scene as objects; they
    // are just not registered.
    full = kMaxSceneRobots;
    cell.clear();
    ASSERT_EQ(LoadSceneObjects(file), 1);
    EXPECT_TRUE(cell.empty());
    engine().mode = kModeCimSimulation;
    ASSERT_EQ(LoadSceneObjects(file), 1);
    // In the line simulation the robots go to the other hook. The cell's count still says full at
    // this point, so it does not limit the line's robots.
    EXPECT_EQ(line, (std::vector<int>{1, 3}));
}

TEST_F(SceneFileTest, DriverBoxesStayOutOfTheLineAndMachinesCarryTheirClump) {
    const std::string file = write_file("line.3DO", std::string(kEnvironment) +
                                                        "[Objects]\nCount=2\nOB1=Drv,ACLDRIVER,1,0,0,0,0,0,1,1,1\n"
                                                        "OB2=Mill,1000VDR,2,0,1,0,0,0,1,1,1\n");
    engine().mode = kModeCimSimulation;
    ASSERT_EQ(LoadSceneObjects(file), 1);
    // The driver box is left out of the line on purpose, so there is no object and no message
    // either.
    EXPECT_EQ(FindObjectByIntID(context, 1), 0u);
    EXPECT_TRUE(objectsHost.boxes.empty());
    const RwClump mill = FindObjectByIntID(context, 2);
    ASSERT_NE(mill, 0u);
    // The row gives no capacity, which would read as 998. In the line simulation the machine's
    // field carries its own clump handle instead.
    EXPECT_EQ(ObjectRecord(mill)->capacity, static_cast<std::int32_t>(mill));
    // Once the cell builds its own machine models the capacity stays the row's.
    scene_hooks().cellHasCncModels = [] { return true; };
    engine().mode = kModeKelvast;
    ASSERT_EQ(LoadSceneObjects(file), 1);
    // In this mode the driver box is an ordinary object again, which shows that leaving it out
    // belongs to the line simulation and not to the type alone.
    EXPECT_NE(FindObjectByIntID(context, 1), 0u);
    EXPECT_EQ(ObjectRecord(FindObjectByIntID(context, 2))->capacity, 998);
}

TEST_F(SceneFileTest, ResetRunsItsStepsInOrderAndReadsTheCameras) {
    std::vector<std::string> steps;
    SceneHooks& hooks = scene_hooks();
    // Each hook notes the state of the scene at the moment it is called. The texts so prove what
    // had been done before that step, and not just the order of the calls.
    hooks.freeSceneDevices = [&](SimWindowContext& c) {
        steps.push_back("free devices, objects " + std::to_string(object_count()));
        (void)c;
    };
    hooks.clearSceneDevices = [&](SimWindowContext&) {
        steps.push_back("clear devices, objects " + std::to_string(object_count()));
    };
    hooks.clearSceneLists = [&](SimWindowContext& c) {
        steps.push_back("clear lists, distance " + std::to_string(static_cast<int>(c.mainView.FixedDistance)));
    };
    ASSERT_NE(create(record("BOX", 1)), 0u);
    // From here to the queued command, the context is filled with leftovers of an earlier scene,
    // each different from its value after a reset, so that a forgotten one shows up.
    context.mainView.nextClickMode = 4;
    context.mainView.follow = 1;
    context.logEnabled = 1;
    context.logFile = "old.log";
    context.redrawDelay = 3;
    context.commandQueue.push_back({"RENDER"});
    const std::string file = write_file("reset.3DC", std::string(kEnvironment) +
                                                         "[Camera]\nCameraAngle=45.5\nCameraYAngle=30\n"
                                                         "FixedDistance=12\nTarget=1.0 0.5 -2.0\n");
    ResetScene(context, file);
    // Devices are freed while the objects still exist, 1 here, since they may refer to them, and
    // cleared once the objects are gone. The lists come last, when the new file's camera distance
    // of 12 has already been read.
    EXPECT_EQ(steps, (std::vector<std::string>{"free devices, objects 1", "clear devices, objects 0",
                                               "clear lists, distance 12"}));
    EXPECT_EQ(context.mainView.nextClickMode, 0);
    EXPECT_EQ(context.mainView.follow, 0);
    EXPECT_FLOAT_EQ(context.mainView.CameraAngle, 45.5f);
    EXPECT_FLOAT_EQ(context.mainView.CameraYAngle, 30);
    EXPECT_FLOAT_EQ(context.mainView.Target[2], -2);
    // The quotient is 49.89, and the position is cut to 49, not rounded to 50.
    EXPECT_EQ(context.mainView.scrollPosition, 49);  // (89.9 - 45.5) / 0.89
    EXPECT_EQ(context.logEnabled, 0);
    EXPECT_TRUE(context.logFile.empty());
    EXPECT_TRUE(context.commandQueue.empty());
    // A delay of 1 means that each mouse move updates the camera.
    EXPECT_EQ(context.redrawDelay, 1);
    EXPECT_GT(views.renders, 0);
}

TEST_F(SceneFileTest, CellFileSaysWhereItLoadsFromAndStartsItsLog) {
    // A translation with more conversions than the one path it is given.
    const std::string language = write_file("Ko3DSim.ENG", "[ApplicationStrings]\nLoadingFrom=Loading %s (%d%%) %s\n");
    engine().languageFile = language;
    const std::string log = (folder / "cell.log").string();
    const std::string file = write_file("cell.3DC", std::string(kEnvironment) +
                                                        "[Objects]\nCount=1\nOB1=B1,BOX,1,0,0,0,0,0,1,1,1\n"
                                                        "[LogFile]\nMessageToErrorFile=1\nErrorFile=" +
                                                        log + "\n");
    std::vector<std::string> order;
    scene_hooks().clearRobotPaths = [&](SimWindowContext&) { order.push_back("paths"); };
    scene_hooks().readRobotAxes = [&](SimWindowContext&, const std::string&) { order.push_back("axes"); };
    scene_hooks().readDigitalIo = [&](SimWindowContext&, const std::string&) { order.push_back("io"); };
    scene_hooks().placeLoadedPart = [&](SimWindowContext&, RwClump) { order.push_back("part"); };
    scene_hooks().sendReinit = [&](SimWindowContext&) { order.push_back("reinit"); };
    ASSERT_EQ(SimLoad3DFile(file), 1);
    ASSERT_FALSE(objectsHost.replies.empty());
    // The path fills the first %s. The conversions without a value come out empty and %% gives one
    // percent sign, which leaves " (%) " at the end. A translated text can so not make the
    // formatting read arguments that were not passed.
    EXPECT_EQ(objectsHost.replies[0], "LINEMSG Loading " + file + " (%) ");
    // Robot paths are cleared and the axes and digital signals read before a part is placed, and
    // the reinit message goes out last, when the cell is complete.
    EXPECT_EQ(order, (std::vector<std::string>{"paths", "axes", "io", "part", "reinit"}));
    EXPECT_EQ(context.logEnabled, 1);
    EXPECT_EQ(context.logFile, log);
    const std::string header = read_file(log);
    // Only the start of the log is compared, because the time behind it differs from run to run.
    EXPECT_EQ(header.rfind("\n Cell Simulation  File: " + file + ", Time: ", 0), 0u) << header;

    // A log that cannot be made switches the log off with a message.
    platform::write_private_profile_string("LogFile", "ErrorFile", (folder / "no/such/dir.log").string(), file);
    objectsHost.boxes.clear();
    // The folder for the log does not exist, so the file cannot be made. The cell is loaded all
    // the same and returns 1: a missing log is reported but does not stop the scene.
    ASSERT_EQ(LoadCellFile(file), 1);
    EXPECT_EQ(context.logEnabled, 0);
    ASSERT_EQ(objectsHost.boxes.size(), 1u);
    EXPECT_NE(objectsHost.boxes[0].text.find("Cannot append log file " + (folder / "no/such/dir.log").string()),
              std::string::npos);
}

TEST_F(SceneFileTest, LoadRefusesUnknownKindsLongPathsAndEmptyNamesOutsideSetUp) {
    // The object is there to show that a refused load leaves the old scene alone: the refusal has
    // to come before the reset, which would delete it.
    ASSERT_NE(create(record("BOX", 1)), 0u);
    EXPECT_EQ(SimLoad3DFile(""), 0);  // mode 4
    EXPECT_EQ(object_count(), 1);
    EXPECT_EQ(SimLoad3DFile((folder / "notes.txt").string()), 0);
    ASSERT_EQ(objectsHost.boxes.size(), 1u);
    EXPECT_EQ(objectsHost.boxes[0].text, "Unknown type of the file: " + (folder / "notes.txt").string());
    EXPECT_EQ(objectsHost.boxes[0].style, SimBoxStyle::error);
    // The slash and the ending come on top of kMaxPathLength letters, so the path is 5 characters
    // over that length.
    const std::string longName = "/" + std::string(kMaxPathLength, 'p') + ".3DC";
    EXPECT_EQ(SimLoad3DFile(longName), 0);
    EXPECT_EQ(object_count(), 1);
    // The refused name must not become the current scene file, or a later save without a name
    // would go there.
    EXPECT_NE(context.sceneFile, longName);

    // A bare name is looked for in the host's folder; set-up mode empties the scene on an empty name.
    write_file("bare.3DO", "[Objects]\nCount=1\nOB1=B9,BOX,9,0,0,0,0,0,1,1,1\n");
    engine().mode = kModeKelvast;
    ASSERT_EQ(SimLoad3DFile("bare.3DO"), 1);
    EXPECT_NE(FindObjectByIntID(context, 9), 0u);
    // In this mode an empty name is a request for an empty scene and returns 1, where the same
    // call at the top of this test was refused.
    ASSERT_EQ(SimLoad3DFile(""), 1);
    EXPECT_EQ(object_count(), 0);
    EXPECT_FLOAT_EQ(context.mainView.CameraAngle, 90.0f);  // the defaults of a file that does not exist
}

TEST_F(SceneFileTest, SavingKeepsLaterRowsAndWritesWhatTheFormatSays) {
    const std::string file = write_file("save.3DC",
                                        "[General]\nShowGround=0\nFloorIsPicture=0\nShowBuilding=1\nFloorColor=255\n"
                                        "[Objects]\nCount=5\nOB1=a\nOB2=b\nOB3=c\nOB4=Keep4,BOX\nOB5=Keep5,BOX\n");
    ResetScene(context, file);
    // SimSave3DFile with an empty name writes to the context's scene file, so it has to be set
    // before the save below.
    context.sceneFile = file;
    ASSERT_NE(create(record("BOX", 1), 1, 0, 2), 0u);
    ASSERT_NE(create(record("TABLE", 2), -1, 0, 0), 0u);
    ASSERT_NE(create(record("BOX", 3)), 0u);
    koObjectData conveyor = record("BOX", 4);
    ASSERT_NE(create(conveyor), 0u);
    // The type is changed after creation, so the object is an ordinary box in the scene and a
    // conveyor to the writer. It has no row of its own in what is saved.
    std::strcpy(ObjectRecord(FindObjectByIntID(context, 4))->type, "CNV");  // conveyors save themselves
    ObjectRecord(FindObjectByIntID(context, 1))->envelopeShown = 1;
    context.floorSize[0] = 6.5f;
    context.mainView.Target[0] = 1;
    ASSERT_EQ(SimSave3DFile(""), 1);

    // Four objects stand in the scene and the conveyor is left out, so Count drops from 5 to 3.
    // Rows 1 to 3 are overwritten, while rows 4 and 5 stay in the file as they were.
    EXPECT_EQ(platform::get_private_profile_int("Objects", "Count", 0, file), 3);
    EXPECT_EQ(platform::get_private_profile_string("Objects", "OB4", "", file), "Keep4,BOX");
    EXPECT_EQ(platform::get_private_profile_string("Objects", "OB5", "", file), "Keep5,BOX");
    const std::string ob1 = platform::get_private_profile_string("Objects", "OB1", "", file);
    EXPECT_EQ(ob1.rfind("BOX1,BOX,1,0,1.000000,", 0), 0u) << ob1;
    // Environment and camera values are written with two decimals, while object rows have six. The
    // second side is still the default of 8.
    EXPECT_EQ(platform::get_private_profile_string("General", "FloorSize", "", file), "6.50 8.00");
    EXPECT_EQ(platform::get_private_profile_string("General", "FloorTexture", "", file), "FloorDefault");
    EXPECT_EQ(platform::get_private_profile_string("Camera", "FixedDistance", "", file), "8.00");
    // The raw text is searched because the line ends in a blank, and that blank is part of the
    // format being checked.
    EXPECT_NE(read_file(file).find("Target=1.00 0.00 0.00 \n"), std::string::npos);
    EXPECT_EQ(platform::get_private_profile_string("General", "ShowBuilding", "", file), "1");  // untouched

    // Loaded again: the same objects, the envelope off, the switches as the file had them.
    ASSERT_EQ(LoadSceneObjects(file), 1);
    // Rows 4 and 5 are still in the file, but Count is 3, so they are not loaded.
    EXPECT_EQ(object_count(), 3);
    EXPECT_EQ(ObjectRecord(FindObjectByIntID(context, 1))->envelopeShown, 0);
    EXPECT_EQ(context.environment.showBuilding, 1);
    EXPECT_EQ(context.environment.floorColor, 255);
}

// Hangs an object below another one where it stands, as stacking it,
// loading it into a slot or gripping it does.
void hang_below(RwClump part, RwClump parent) {
    // The part's joint is multiplied by the inverse of the parent's world matrix. Hanging it below
    // the parent puts that matrix back on, so both cancel out and the part stays where it was. The
    // part must be free beforehand, because only then is its joint its world place.
    const RwMatrix inverse = RwCreateMatrix();
    RwGetClumpLTM(parent, inverse);
    RwInvertMatrix(inverse, inverse);
    RwTransformClumpJoint(part, inverse, rwPOSTCONCAT);
    RwAddChildToClump(parent, part);
    // The matrix was created here and belongs to this function, so it is destroyed once the joint
    // has been set.
    RwDestroyMatrix(inverse);
}

// What must survive saving and loading, taken in world terms, so that an object compares the same
// whether it hangs below another or stands by itself.
struct WorldPlace {
    std::string type;
    RwV3d at;
    float heading;
};

WorldPlace world_place(RwClump clump) {
    WorldPlace place{ObjectRecord(clump)->type, {}, GetClumpAngleY(clump)};
    RwGetClumpOrigin(clump, &place.at);
    return place;
}

TEST_F(SceneFileTest, PartsBelowOtherObjectsAreFoundSavedAndReloadWhereTheyStood) {
    const std::string file = write_file("stack.3DO", "[Objects]\nCount=0\n");
    ResetScene(context, file);
    context.sceneFile = file;
    const RwClump table = create(record("TABLE", 1), 1, 0, 2);
    const RwClump box = create(record("BOX", 2), 1.2f, 0.5f, 2.3f);
    const RwClump can = create(record("CYLINDER", 3), 1.2f, 0.7f, 2.3f);
    ASSERT_TRUE(table && box && can);
    // A parent turned and stretched: its parts' joints are nothing like their world places.
    ASSERT_EQ(SimRotateObject(1, 90), 1);
    // The stretch is applied before anything hangs below the table. It so enters the inverse in
    // hang_below and leaves the parts' own size and place alone.
    ASSERT_EQ(SimScaleObject(1, 2, 1, 1), 1);
    ASSERT_EQ(SimRotateObject(2, 30), 1);
    hang_below(box, table);
    // The can hangs below the box, which hangs below the table. Two levels make sure that finding
    // and saving go all the way down and not just to the first children.
    hang_below(can, box);

    EXPECT_EQ(FindObjectByIntID(context, 2), box);
    EXPECT_EQ(FindObjectByIntID(context, 3), can);
    // Ids 2 and 3 belong to hanging parts. If the search looked only at the top level, an id
    // already in use would be handed out.
    EXPECT_EQ(GetNewIntID(context), 4);
    float x = 0, y = 0, z = 0, heading = 0;
    ASSERT_EQ(SimGetObjectPosition(3, &x, &y, &z, &heading), 1);
    // The host's x runs the other way from the scene's: 1.2 in the scene is -1.2 for the host,
    // while z is the same for both.
    EXPECT_NEAR(x, -1.2f, 1e-4);
    EXPECT_NEAR(z, 2.3f, 1e-4);
    // Placed by the host in world units, whatever the parent's turn and stretch.
    ASSERT_EQ(SimGetObjectPosition(2, &x, &y, &z, &heading), 1);
    ASSERT_EQ(SimSetObjectPosition(2, -1.5f, y, 2.6f, heading), 1);
    RwV3d at;
    RwGetClumpOrigin(box, &at);
    // The host's -1.5 becomes 1.5 in the scene. The call has to turn the world place back into a
    // joint below the table, or the table's turn and stretch would act on it.
    EXPECT_NEAR(at.x, 1.5f, 1e-4);
    EXPECT_NEAR(at.z, 2.6f, 1e-4);
    // The box keeps its own 30 degrees in the world and is not turned to 120 by the table's 90.
    EXPECT_NEAR(GetClumpAngleY(box), 30, 1e-3);

    // Taken after the move and before the save. The can hangs below the box and has moved along
    // with it, so its place differs from where it was created.
    const WorldPlace before[] = {world_place(table), world_place(box), world_place(can)};
    ASSERT_EQ(SimSave3DFile(""), 1);
    EXPECT_EQ(platform::get_private_profile_int("Objects", "Count", 0, file), 3);
    ASSERT_EQ(LoadSceneObjects(file), 1);
    EXPECT_EQ(object_count(), 3);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(texts().empty()) << texts().front();
    for (int id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        // Loading replaces the objects, so the old handles are of no use and each object is looked
        // up again by its id.
        const RwClump loaded = FindObjectByIntID(context, id);
        ASSERT_NE(loaded, 0u);
        const WorldPlace after = world_place(loaded);
        // The list holds table, box and can in the order of their ids 1, 2 and 3, so id - 1 is the
        // index. The world places must agree, so the rows have to hold world values and not
        // joints.
        const WorldPlace& was = before[id - 1];
        EXPECT_EQ(after.type, was.type);
        EXPECT_NEAR(after.at.x, was.at.x, 1e-4);
        EXPECT_NEAR(after.at.y, was.at.y, 1e-4);
        EXPECT_NEAR(after.at.z, was.at.z, 1e-4);
        EXPECT_NEAR(after.heading, was.heading, 1e-3);
    }
}

TEST_F(SceneFileTest, HostEnvironmentFloorSizeAndCameraSections) {
    const std::string file = write_file("env.3DC", "[General]\nShowBuilding=1\nShowGround=0\n");
    ResetScene(context, file);
    context.sceneFile = file;
    context.environment.showBuilding = 0;  // the file's switches count, not the context's
    ASSERT_EQ(SimSetFloorSize(10, 4), 1);
    float x = 0, z = 0;
    ASSERT_EQ(SimGetFloorSize(&x, &z), 1);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(z, 4);
    // The walls are back although the context had them switched off just before: changing the
    // floor size reads the switches from the file and builds everything again.
    EXPECT_NE(context.environment.wallsClump, 0u);
    EXPECT_EQ(context.landClump, 0u);

    EnvironmentData data;
    data.floor = {1, 0, 0x00FF00, "Green"};
    data.wall = {0, 0, 0, "Bricks"};
    // The first number of each group shows or hides the item: wall 0 takes the walls away and land
    // 1 brings the land in. A null texture name is accepted here.
    data.land = {1, 0, 0xFF0000, nullptr};
    ASSERT_EQ(SimSet3DEnvironment(data), 1);
    EXPECT_EQ(context.environment.floorTexture, "Green");
    EXPECT_EQ(context.environment.floorColor, 0x00FF00);
    EXPECT_EQ(context.environment.wallsClump, 0u);
    EXPECT_NE(context.landClump, 0u);
    // The host's settings act on the running scene only; the file still has no such key, so the
    // default "none" comes back.
    EXPECT_EQ(platform::get_private_profile_string("General", "FloorTexture", "none", file), "none");
    const std::string longName(256, 't');
    // Only a pointer is handed over, so longName has to live until the call is done.
    data.backdrop.texture = longName.c_str();
    EXPECT_EQ(SimSet3DEnvironment(data), 0);
    // A name of 256 characters is refused, and the old setting stays in place.
    EXPECT_EQ(context.environment.backdropTexture, "BackDefault");

    context.mainView.CameraAngle = 30;
    context.mainView.Target[2] = -1.5f;
    ASSERT_EQ(SimSaveCameraPosExt("Teach", 7), 1);
    EXPECT_EQ(platform::get_private_profile_string("Teach", "CameraAngle", "", file), "30.00");
    // Saving under a section name of the caller's choice writes there alone; the usual Camera
    // section has not been made yet.
    EXPECT_EQ(platform::get_private_profile_string("Camera", "CameraAngle", "none", file), "none");
    CameraView extra;
    extra.FixedDistance = 2.5f;
    context.extraViews.push_back(extra);
    ASSERT_EQ(SimSaveCameraPos(), 1);
    // The first extra view goes to Camera1, the same section from which extra views are read when
    // their windows are set.
    EXPECT_EQ(platform::get_private_profile_string("Camera1", "FixedDistance", "", file), "2.50");
    EXPECT_NE(read_file(file).find("Target=0.00 0.00 -1.50 \n"), std::string::npos);
    // The view was put into the list by hand and had no camera made for it, so it is taken out
    // again before the fixture is torn down.
    context.extraViews.clear();
}

TEST_F(SceneFileTest, ObjectDataByNameCarriesTheClumpAndRefusesLongNames) {
    const RwClump box = create(record("BOX", 5, "Crate"));
    ASSERT_NE(box, 0u);
    koObjectData out;
    ASSERT_EQ(SimGetObjectDataName("Crate", out), 1);
    EXPECT_EQ(out.intId, 5);
    // Searching by name also hands out the clump, whereas the search by id below leaves that field
    // at 0. A caller that needs the handle has to ask by name.
    EXPECT_EQ(out.clump, box);
    koObjectData byId;
    ASSERT_EQ(SimGetObjectData(5, byId), 1);
    EXPECT_EQ(byId.clump, 0u);
    // 64 characters are more than a record's name can hold, as names are cut to 31, so such a
    // request cannot match an object.
    EXPECT_EQ(SimGetObjectDataName(std::string(64, 'C'), out), 0);
    EXPECT_EQ(SimGetObjectDataName("Nobody", out), 0);
}

}  // namespace
}  // namespace ko3d::test
