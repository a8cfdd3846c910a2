// The control's one dispatch table, by the dispatch ids of its type library.
#include <vector>

#include "sim3d/control/cell_dispatch.h"
#include "sim3d/control/ko3dsim_interfaces.h"
#include "sim3d/control/line_dispatch.h"
#include "sim3d/control/robot_dispatch.h"
#include "sim3d/control/scene_dispatch.h"
#include "sim3d/kinematics/robot_kinematics.h"

namespace ko3d {
namespace {

using namespace platform::com;
using I = IKo3DSim;

// How a placeholder member fills the caller's result: `zero` gives a 16-bit 0, `emptyText` an
// empty string, and `nothing` leaves the result as the caller passed it.
enum class Answer { zero, nothing, emptyText };

// One placeholder row. `arguments` is an exact count, not a minimum, and a row that names no
// `answer` replies with zero.
struct LaterMember {
    DispId id;
    const char* name;
    std::size_t arguments;
    Answer answer = Answer::zero;
};

// Members whose Parts come later: they take their arguments and answer 0.
constexpr LaterMember kLaterMembers[] = {
    {65, "SetSendOptions", 2},
};

// The handler captures the row by value, so it keeps its own copy and does not depend on the
// reference passed in here.
DispatchMember<I> later_member(const LaterMember& m) {
    return custom_member<I>(m.id, m.name, kMethod, [m](I&, std::span<const Variant> args, Variant* result) -> HRESULT {
        // The count is tested before the result pointer, so a wrong call fails even when the
        // caller wants no answer. SetSendOptions with two arguments answers 0; with one it gives
        // DISP_E_BADPARAMCOUNT.
        if (args.size() != m.arguments) return DISP_E_BADPARAMCOUNT;
        if (!result) return S_OK;
        if (m.answer == Answer::zero) *result = Variant(std::int16_t{0});
        if (m.answer == Answer::emptyText) *result = Variant(std::string());
        return S_OK;
    });
}

// Gathers the rows from three sources: methods bound directly to the interface, handlers written
// here, and the lists that the scene, robot, cell and line units supply. A new member must go into
// just one of them, under an id that is not yet taken.
std::vector<DispatchMember<I>> members() {
    std::vector<DispatchMember<I>> list{
        method(1, "Load3DFile", &I::Load3DFile),
        method(21, "GetObjectData", &I::GetObjectData),
        method(28, "GetNewIntID", &I::GetNewIntID),
        method(32, "Open3D", &I::Open3D),
        method(49, "SetRedrawDelay", &I::SetRedrawDelay),
        method(56, "InitSerialPort", &I::InitSerialPort),
        method(57, "ExitSerialPort", &I::ExitSerialPort),
        method(58, "Set3DMode", &I::Set3DMode),
        method(64, "IsDemoRun", &I::IsDemoRun),
        method(69, "GetResourcePath", &I::GetResourcePath),
        method(71, "ShowBuilding", &I::ShowBuilding),
        method(72, "SendMsg", &I::SendMsg),
        method(15, "CreateAtLocation", &I::CreateAtLocation),
        method(16, "CreateOnNextClick", &I::CreateOnNextClick),
        method(22, "SetObjectName", &I::SetObjectName),
        method(29, "GetNewName", &I::GetNewName),
        method(37, "SetExternalID", &I::SetExternalID),
        method(74, "SetObjectColor", &I::SetObjectColor),
        property_get(-504, "BorderStyle", &I::get_BorderStyle),
        property_put(-504, "BorderStyle", &I::put_BorderStyle),
        method(-552, "AboutBox", &I::AboutBox),
    };
    // This member calls the kinematics function directly and ignores the control, so it makes no
    // render window current and answers without one.
    list.push_back(custom_member<I>(44, "GetRobotNumAxis", kMethod,
                                    [](I&, std::span<const Variant> args, Variant* result) -> HRESULT {
                                        if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
                                        std::int16_t id = 0;
                                        // The argument is converted rather than required to be a
                                        // 16-bit value; one that will not convert ends the call
                                        // before the lookup.
                                        if (failed(args[0].to(id))) return DISP_E_TYPEMISMATCH;
                                        if (result) *result = Variant(SimGetRobotNumAxis(id));
                                        return S_OK;
                                    }));
    for (const LaterMember& m : kLaterMembers) list.push_back(later_member(m));
    // The loop keeps the returned temporary vector alive until it ends, so its elements can be
    // moved out instead of copied.
    for (DispatchMember<I>& m : scene_members()) list.push_back(std::move(m));
    for (DispatchMember<I>& m : robot_members()) list.push_back(std::move(m));
    for (DispatchMember<I>& m : cell_members()) list.push_back(std::move(m));
    for (DispatchMember<I>& m : line_members()) list.push_back(std::move(m));
    return list;
}

}  // namespace

// The table is built on the first call and then shared by all controls for the life of the
// process; the language makes that first initialization happen once even with several threads.
const DispatchTable<IKo3DSim>& IKo3DSim::dispatch_table() {
    static const DispatchTable<IKo3DSim> table(members());
    return table;
}

}  // namespace ko3d
