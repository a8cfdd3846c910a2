/*
 * Checks how commands reach a cell window and how its answers come back. Text goes in through
 * SendMsg, as serial bytes in a WM_COPYDATA message, or over a local socket from another thread or
 * process; the answers collect in the host window's replies. Socket traffic and posted messages
 * arrive only while the test's own thread pumps events. Further tests cover the dispatch table,
 * controls side by side in one process, and the library's exported names.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>
#include <thread>

#include "platform/testing/run_command.h"
#include "sim3d/control/remote_copy_data.h"
#include "sim3d/control/render_views.h"
#include "sim3d/control/render_window.h"
#include "sim3d/control/tests/control_fixture.h"
#include "sim3d/render/rwl.h"

namespace ko3d::test {
namespace {

// A cell window opened through the control, its host window recording.
class CellWindow : public ControlFixture {
protected:
    // The fixture's SetUp must run first: make_control needs its host window, and the render
    // window takes its timers from the installed factory.
    void SetUp() override {
        ControlFixture::SetUp();
        control = make_control();
        window = RenderWindow::of(static_cast<WindowId>(open3d(*control, kModeCellSimulation)));
        ASSERT_TRUE(window);
    }
    std::int16_t send(const std::string& text) { return call_short(*control, "SendMsg", {text, std::int16_t(0)}); }
    // The record lies on this stack frame and points into the caller's bytes, so the message has
    // to be sent, not posted.
    void send_serial(std::string_view bytes) {
        ui::CopyData data;
        data.dwData = COPYDATA_SERIAL_BYTES;
        data.cbData = static_cast<std::uint32_t>(bytes.size());
        data.lpData = bytes.data();
        ui::send_window_message(window, ui::WM_COPYDATA, 0, reinterpret_cast<ui::LParam>(&data));
    }
    // Pumps the host's event loop until the condition holds, at most 5 s.
    template <class Condition>
    bool pump_until(Condition done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            // Sockets and posted messages are served on this thread, so waiting without pumping
            // would hold up the very thing waited for.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Asked once more, so that what the last round brought in still counts.
        return done();
    }

    std::shared_ptr<IDispatch> control;
    RenderWindow* window = nullptr;
};

TEST_F(CellWindow, CommandsRunAtOnceAndUnknownWordsAreAnswered) {
    EXPECT_EQ(send("xy"), 1);  // two characters: dropped without a reply
    EXPECT_TRUE(host->replies.empty());
    send("foo");
    send("init 1 1");  // state 2 withholds replies, never LINEMSG lines
    send("BAR");
    // The commands were sent in mixed case, but the answers name them in capitals: words are
    // matched and echoed in upper case.
    EXPECT_EQ(host->replies, (std::vector<std::string>{"LINEMSG Cannot process: FOO", "LINEMSG Cannot process: BAR"}));
    EXPECT_EQ(window->context()->initState, kInitSendJointsOnly);
    // 7 is not a known state, and the refusal comes back as a LINEMSG line even while replies are
    // withheld.
    send("INIT 1 7");
    EXPECT_EQ(host->replies.back(), "LINEMSG IDS_InvalidInitStatus");
}

TEST_F(CellWindow, NotificationsReachTheHostWindowPostedOrSent) {
    const WindowId hostWindow = window->context()->hostWindow;
    host_sink().post_message(hostWindow, WM_SIM_OBJECT_CREATED, 0, 7);
    EXPECT_TRUE(host->posted.empty());  // posted: it waits for the host's event loop
    // A sent message is handled before the call returns and overtakes the one posted earlier, so
    // the deletion stands first in the list.
    EXPECT_EQ(host_sink().send_message(hostWindow, WM_SIM_OBJECT_DELETED, 0, 9), 1);
    ASSERT_TRUE(pump_until([&] { return host->posted.size() == 2; }));
    EXPECT_EQ(host->posted[0].message, WM_SIM_OBJECT_DELETED);
    EXPECT_EQ(host->posted[1].message, WM_SIM_OBJECT_CREATED);
    EXPECT_EQ(host->posted[1].lParam, 7);
    EXPECT_TRUE(host_sink().window_exists(hostWindow));
    EXPECT_FALSE(host_sink().window_exists(hostWindow + 1000));
}

TEST_F(CellWindow, ATooLongCommandIsRefusedNotCut) {
    // 8 + 600 = 608 characters: SendMsg takes that many, but the command is refused further on.
    const std::string longCommand = "MESSAGE " + std::string(600, 'A');
    send(longCommand);
    ASSERT_EQ(host->replies.size(), 1u);
    // rfind with position 0 tests for a prefix. The echo of the command is shortened, so the whole
    // reply stays below 512 characters.
    EXPECT_EQ(host->replies[0].rfind("LINEMSG Cannot process: MESSAGE AAA", 0), 0u);
    EXPECT_LT(host->replies[0].size(), 512u);
    EXPECT_EQ(send(std::string(1100, 'B')), 0);  // longer than SendMsg holds
}

TEST_F(CellWindow, ANestedSendRunsItsOwnCommandOnce) {
    int nested = 0;
    host->onReply = [&](const std::string& reply) {
        // The reply to FOO arrives while FOO is still being run, so BAR is sent from inside it.
        // The counter lets this happen once, and FOO must not run again when the nested call takes
        // up the queue.
        if (reply == "LINEMSG Cannot process: FOO" && nested++ == 0) send("BAR");
    };
    send("FOO");
    EXPECT_EQ(host->replies, (std::vector<std::string>{"LINEMSG Cannot process: FOO", "LINEMSG Cannot process: BAR"}));
    EXPECT_TRUE(window->context()->commandQueue.empty());
}

TEST_F(CellWindow, RenderIsDroppedForTwoSecondsAfterDelayOnTheWindowsTimer) {
    // Opening the window may have drawn already, so the test compares with this count, not with
    // zero.
    const int before = window_scene_views().renders;
    // A carriage return ends a command, so this one message carries three.
    send_serial("JOINT 1 0 0 0 0 0 0\rDELAY 2\rRENDER\r");
    EXPECT_EQ(window_scene_views().renders, before);           // JOINT ran (inert so far), RENDER was held back
    for (int tick = 0; tick < 30; ++tick) timers.tick(clock);  // 1.65 s
    // This RENDER is dropped, not kept for later: after the delay the count rises by 2 for the
    // last command alone.
    send_serial("RENDER\r");
    EXPECT_EQ(window_scene_views().renders, before);
    // 30 + 10 ticks of 55 ms make 2200 ms since the DELAY.
    for (int tick = 0; tick < 10; ++tick) timers.tick(clock);  // past 2 s
    // A command may come in pieces. The first half waits, and the carriage return after the second
    // half runs the whole word.
    send_serial("REND");
    send_serial("ER\r");
    EXPECT_EQ(window_scene_views().renders, before + 2);  // the command, then its redraw
}

TEST_F(CellWindow, GetNewIntIdThroughTheDispatchTable) {
    // With no objects in the scene the first id is 1.
    EXPECT_EQ(call_short(*control, "GetNewIntID"), 1);
    koObjectData records[3];
    // The gap at 3 tells the lowest free id from the highest plus one, which would be 5.
    const int ids[] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        records[i].intId = ids[i];
        // A clump without geometry is enough, since the id is read from the record attached to it.
        RwClumpBegin();
        const RwClump clump = RwClumpEnd();
        ASSERT_NE(clump, 0u);
        RwSetClumpData(clump, &records[i]);
        RwAddClumpToScene(window->context()->scene, clump);
    }
    Variant byId;
    // 28 is the dispatch id of GetNewIntID, here called without the name lookup.
    ASSERT_EQ(control->invoke(28, platform::com::kMethod, {}, &byId), platform::com::S_OK);
    std::int16_t id = 0;
    ASSERT_EQ(byId.to(id), platform::com::S_OK);
    EXPECT_EQ(id, 3);
    koObjectData copy;
    EXPECT_EQ(call_short(*control, "GetObjectData", {std::int16_t(4), Variant::pointer(&copy)}), 1);
    EXPECT_EQ(copy.intId, 4);
    // Handing out 3 as a new id reserves nothing, so no object answers to it yet.
    EXPECT_EQ(call_short(*control, "GetObjectData", {std::int16_t(3), Variant::pointer(&copy)}), 0);
}

TEST_F(CellWindow, MethodsWorkOnTheirOwnControlsWindow) {
    auto second = make_control();
    RenderWindow* other = RenderWindow::of(static_cast<WindowId>(open3d(*second, kModeCellSimulation)));
    ASSERT_TRUE(other);
    send("INIT 1 2");  // the first control's window
    // The first window is made current, so the second control has to switch to its own window
    // before the command runs.
    window->makeCurrent();
    EXPECT_EQ(call_short(*second, "SendMsg", {std::string("INIT 1 1"), std::int16_t(0)}), 1);
    // INIT 1 2 gave the first window kInitSendAll, and it keeps that although INIT 1 1 ran in the
    // other window afterwards.
    EXPECT_EQ(window->context()->initState, kInitSendAll);
    EXPECT_EQ(other->context()->initState, kInitSendJointsOnly);
}

TEST_F(CellWindow, RobotDisplaysWorkOnTheirOwnControlsWindowAndNeedOne) {
    auto second = make_control();
    RenderWindow* other = RenderWindow::of(static_cast<WindowId>(open3d(*second, kModeCellSimulation)));
    ASSERT_TRUE(other);
    send("INIT 1 1");  // the first control's window is current
    EXPECT_EQ(call_short(*second, "ShowRobotPath", {std::int16_t(1), std::int16_t(1)}), 1);
    EXPECT_EQ(other->context()->robotPathDisplay, 1);
    EXPECT_EQ(window->context()->robotPathDisplay, 0);
    // Sending through the first control makes its window current again, so the query cannot
    // succeed by reading whatever window was used last.
    send("INIT 1 1");
    EXPECT_EQ(call_short(*second, "GetShowRobotPath", {std::int16_t(1)}), 1);
    EXPECT_EQ(call_short(*control, "GetShowRobotPath", {std::int16_t(1)}), 0);

    // A control that opened no window changes no other window and answers 0.
    auto unopened = make_control();
    // The XYZ display is on and the other two are off, so a call that wrongly reached this window
    // would show either as a changed field or as an answer of 1.
    window->context()->robotXyzDisplay = 1;
    // (robot, flag) setters, then (robot) queries and the clearing.
    for (const char* name : {"ShowRobotXYZ", "ShowRobotPath", "ShowRobotJoints"}) {
        send("INIT 1 1");
        EXPECT_EQ(call_short(*unopened, name, {std::int16_t(1), std::int16_t(1)}), 0) << name;
    }
    for (const char* name : {"GetShowRobotXYZ", "GetShowRobotPath", "GetShowRobotJoints", "ClearRobotPath"}) {
        send("INIT 1 1");
        EXPECT_EQ(call_short(*unopened, name, {std::int16_t(1)}), 0) << name;
    }
    EXPECT_EQ(call_short(*unopened, "StopDemoFile", {std::string()}), 0);
    EXPECT_EQ(window->context()->robotXyzDisplay, 1);
    EXPECT_EQ(window->context()->robotPathDisplay, 0);
    EXPECT_EQ(window->context()->robotJointDisplay, 0);
}

TEST_F(CellWindow, DispatchByIdAndByNameAndLaterMembersAnswerZero) {
    platform::com::DispId id = 0;
    // The lower-case getnewintid shows that names are looked up without regard to case. The
    // negative ids are the standard ones for stock members.
    const std::pair<const char*, int> names[] = {{"Load3DFile", 1}, {"getnewintid", 28},      {"Open3D", 32},
                                                 {"SendMsg", 72},   {"Set3DEnvironment", 76}, {"BorderStyle", -504},
                                                 {"AboutBox", -552}};
    for (const auto& [name, expected] : names) {
        ASSERT_EQ(control->id_of_name(name, &id), platform::com::S_OK) << name;
        EXPECT_EQ(id, expected) << name;
    }
    EXPECT_EQ(control->id_of_name("NoSuchMethod", &id), platform::com::DISP_E_UNKNOWNNAME);
    // No arguments are passed, so a call may well fail for that reason; the check is only that
    // each id from 1 to 76 has an entry in the table.
    for (int dispid = 1; dispid <= 76; ++dispid) {
        Variant ignored;
        EXPECT_NE(control->invoke(dispid, platform::com::kMethod, {}, &ignored), platform::com::DISP_E_MEMBERNOTFOUND)
            << dispid;
    }
    EXPECT_EQ(call_short(*control, "ShowBuilding", {std::int16_t(1), std::int16_t(2), std::int16_t(1)}), 0);
    EXPECT_EQ(call_short(*control, "MoveClump",
                         {std::int16_t(1), std::int16_t(2), 0.0f, 1.0f, 0.0f, 5.0f, std::int16_t(1), std::int16_t(0)}),
              0);
    Variant name;
    ASSERT_EQ(platform::com::call(*control, "GetNewName", {std::string("ROBOT")}, &name), platform::com::S_OK);
    std::string text = "x";
    ASSERT_EQ(name.to(text), platform::com::S_OK);
    EXPECT_EQ(text, "ROBOT1");  // the catalogue's member: the first free name
    // EscapeAll takes no arguments, and one too many is refused before the member runs.
    EXPECT_EQ(platform::com::call(*control, "EscapeAll", {std::int16_t(1)}), platform::com::DISP_E_BADPARAMCOUNT);
    ASSERT_EQ(platform::com::put_property(*control, "BorderStyle", std::int16_t(1)), platform::com::S_OK);
    Variant style;
    ASSERT_EQ(platform::com::get_property(*control, "BorderStyle", &style), platform::com::S_OK);
    EXPECT_EQ(style.to(id), platform::com::S_OK);
    EXPECT_EQ(id, 1);
}

TEST_F(CellWindow, ACommandFromASecondProcessArrivesOverTheWindowClassSocket) {
    // Atomic, because the peer thread writes it while this thread is running.
    std::atomic<bool> sent{false};
    std::thread peer([&] { sent = send_remote_copy_data("CellSimulation1", COPYDATA_SIM_COMMAND, "foo", ::getpid()); });
    // Pumping comes before the join: the peer's data is taken in by this thread's event loop, so
    // joining first would hold up the delivery.
    const bool arrived = pump_until([&] { return !host->replies.empty(); });
    // Joined before the assertion, because a failed ASSERT returns from the test, and destroying a
    // thread still joinable ends the process.
    peer.join();
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(sent);
    EXPECT_EQ(host->replies, std::vector<std::string>{"LINEMSG Cannot process: FOO"});

    // A peer announcing more than a window ever takes is cut off, and the
    // socket serves the next one.
    std::thread liar([] {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(copy_data_socket_path("CellSimulation1", ::getpid())));
        if (!socket.waitForConnected(2000)) return;
        // The cast is needed because 0x80 does not fit a signed char and braces allow no
        // narrowing.
        const char header[8] = {0x64, static_cast<char>(0x80), 0, 0, 0, 0, 0x10, 0x7F};
        socket.write(header, 8);
        socket.write("BAR");
        socket.waitForBytesWritten(2000);
        // Waits for the window's side to close the connection, so the next sender starts after the
        // cut-off.
        socket.waitForDisconnected(2000);
    });
    std::atomic<bool> later{false};
    std::thread next([&] {
        // The next peer starts only when the first has finished, and joining next below therefore
        // covers both threads.
        liar.join();
        later = send_remote_copy_data("CellSimulation1", COPYDATA_SIM_COMMAND, "BAZ", ::getpid());
    });
    const bool both = pump_until([&] { return host->replies.size() >= 2; });
    next.join();
    ASSERT_TRUE(both);
    EXPECT_EQ(host->replies.back(), "LINEMSG Cannot process: BAZ");
    // FOO and BAZ make two; the BAR sent behind the oversized header was not run.
    EXPECT_EQ(host->replies.size(), 2u);
    EXPECT_FALSE(send_remote_copy_data("NoSuchWindow99", COPYDATA_SIM_COMMAND, "FOO", 0, 200));
}

TEST_F(CellWindow, ACommandFromAnotherProgramReachesTheWindowOfItsClass) {
    // The tool is looked for beside the running test program, so the current folder does not
    // matter.
    const std::string tool = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ko3dsim-host").string();
    std::atomic<int> status{-1};
    // std::system blocks until the tool ends, so it runs on a thread of its own while this one
    // pumps the window's events.
    std::thread sender([&] {
        status = std::system((platform::test::shell_quoted(tool) + " --send CellSimulation1 " +
                              std::to_string(::getpid()) + " 'message from afar'")
                                 .c_str());
    });
    const bool arrived = pump_until([&] { return !host->replies.empty(); });
    sender.join();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(host->replies, std::vector<std::string>{"LINEMSG MESSAGE FROM AFAR"});
}

// A plain TEST without the fixture: it needs the loaded library but no host window or control.
TEST(Ko3DSimExports, EveryNameIsExportedAndForwardsToTheSceneLibrary) {
    const char* names[] = {
        "KO_AddUserMovementToList", "KoAddChildToClump",     "KoCreateMatrix",     "KoDestroyMatrix",
        "KoFindTaggedClump",        "KoGetClumpJointMatrix", "KoGetClumpLTM",      "KoGetClumpOrigin",
        "KoGetClumpParent",         "KoGetMatrixElement",    "KoInvertMatrix",     "KoRemoveChildFromClump",
        "KoRotateMatrix",           "KoScratchMatrix",       "KoSetMatrixElement", "KoTransformClump",
        "KoTransformClumpJoint",    "KoTranslateMatrix",     "DllGetClassObject",  "DllRegisterServer"};
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so the names are
    // looked up in the copy the test itself uses.
    void* library = dlopen("libKo3DSim.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    for (const char* name : names) EXPECT_NE(dlsym(library, name), nullptr) << name;
    using Create = RwMatrix (*)();
    using Set = int (*)(RwMatrix, int, int, RwReal);
    using Get = RwReal (*)(RwMatrix, int, int);
    using Movement = int (*)(RwClump, RwClump, const float*, float, int, int);
    // dlsym returns an untyped pointer, so the signatures declared above must match the exported
    // functions exactly.
    const RwMatrix m = reinterpret_cast<Create>(dlsym(library, "KoCreateMatrix"))();
    ASSERT_NE(m, 0u);
    EXPECT_EQ(reinterpret_cast<Set>(dlsym(library, "KoSetMatrixElement"))(m, 3, 1, 2.5f), 1);
    EXPECT_FLOAT_EQ(reinterpret_cast<Get>(dlsym(library, "KoGetMatrixElement"))(m, 3, 1), 2.5f);
    EXPECT_FLOAT_EQ(RwGetMatrixElement(m, 3, 1), 2.5f);  // one handle table with the scene library
    // Without a current context there is no list to add the movement to, so the call answers 0.
    SetCurrentContext(nullptr);
    EXPECT_EQ(reinterpret_cast<Movement>(dlsym(library, "KO_AddUserMovementToList"))(1, 2, nullptr, 1.0f, 1, 0), 0);
    // Gives back the reference dlopen took; the library stays loaded for its other users.
    dlclose(library);
}

}  // namespace
}  // namespace ko3d::test
