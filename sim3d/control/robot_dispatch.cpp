/*
 * Builds the dispatch entries of the robot displays from plain engine functions. Two factories
 * wrap a function pointer in a call that checks the arguments, makes the calling control's window
 * current, runs the function and packs its 16-bit answer. One serves functions that take a flag,
 * the other those that take nothing.
 */
#include "sim3d/control/robot_dispatch.h"

#include "sim3d/control/ko3dsim_ctrl.h"
#include "sim3d/robots/path_display.h"

namespace ko3d {
namespace {

using namespace platform::com;
using I = IKo3DSim;

// (robot id, flag): the displays always show slot 1's robot, whatever the id.
// Each member works on the calling control's own window, 0 without one.
DispatchMember<I> setter(DispId id, const char* name, short (*engine)(int)) {
    auto call = [engine](I& control, std::span<const Variant> args, Variant* result) -> HRESULT {
        if (args.size() != 2) return DISP_E_BADPARAMCOUNT;
        std::int16_t robot = 0, flag = 0;
        // Both arguments must convert to 16 bits, although only the flag reaches the engine; an id
        // that is no number fails the call with a type mismatch.
        if (failed(args[0].to(robot)) || failed(args[1].to(flag))) return DISP_E_TYPEMISMATCH;
        // A control without a window is no dispatch error: the call returns S_OK and the answer is
        // 0.
        const std::int16_t answer = MakeControlWindowCurrent(control) ? engine(flag) : 0;
        if (result) *result = Variant(answer);
        return S_OK;
    };
    return custom_member<I>(id, name, kMethod, call);
}

// (robot id): a getter or the path's clearing.
DispatchMember<I> query(DispId id, const char* name, short (*engine)()) {
    auto call = [engine](I& control, std::span<const Variant> args, Variant* result) -> HRESULT {
        if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
        const std::int16_t answer = MakeControlWindowCurrent(control) ? engine() : 0;
        // The caller may pass a null result when it does not want the answer.
        if (result) *result = Variant(answer);
        return S_OK;
    };
    return custom_member<I>(id, name, kMethod, call);
}

}  // namespace

// The lambdas capture nothing, so they convert to the function pointers that setter takes; one
// with a capture would not compile here.
std::vector<DispatchMember<I>> robot_members() {
    return {
        setter(51, "ShowRobotXYZ", [](int flag) { return SimShowRobotXYZ(flag); }),
        setter(52, "ShowRobotPath", [](int flag) { return SimShowRobotPath(flag); }),
        query(53, "GetShowRobotPath", SimGetShowRobotPath),
        query(54, "GetShowRobotXYZ", SimGetShowRobotXYZ),
        query(55, "ClearRobotPath", SimClearRobotPath),
        setter(59, "ShowRobotJoints", [](int flag) { return SimShowRobotJoints(flag); }),
        query(60, "GetShowRobotJoints", SimGetShowRobotJoints),
    };
}

}  // namespace ko3d
