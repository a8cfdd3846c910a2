/*
 * Pairs the dispatch ids and names of the scene, view and object calls with the control's member
 * functions. It holds no logic or state of its own: each call of scene_members builds the list
 * afresh, and the arguments are handled by what method() makes of the member pointer.
 */
#include "sim3d/control/scene_dispatch.h"

namespace ko3d {

std::vector<platform::com::DispatchMember<IKo3DSim>> scene_members() {
    using platform::com::method;
    using I = IKo3DSim;
    // Hosts bind to these members by number or by name, so neither may change, not even the
    // spelling SetObjectTecxture. The numbers have gaps, and 51 to 55, 59 and 60 are taken by
    // robot_members; a new entry needs an id that is free in the joined table.
    return {
        method(2, "EscapeAll", &I::EscapeAll),
        method(3, "SetHwndList", &I::SetHwndList),
        method(4, "On3DMouseMessage", &I::On3DMouseMessage),
        method(5, "SetNextClick", &I::SetNextClick),
        method(6, "Escape", &I::Escape),
        method(7, "SetNextClickAll", &I::SetNextClickAll),
        method(8, "On3DVScroll", &I::On3DVScroll),
        method(17, "CameraTopView", &I::CameraTopView),
        method(18, "CameraTopViewAll", &I::CameraTopViewAll),
        method(19, "GetObjectPosition", &I::GetObjectPosition),
        method(20, "SetObjectPosition", &I::SetObjectPosition),
        method(23, "RotateObject", &I::RotateObject),
        method(24, "SetObjectCapacity", &I::SetObjectCapacity),
        method(25, "ScaleObject", &I::ScaleObject),
        method(30, "Save3DFile", &I::Save3DFile),
        method(31, "RenderView", &I::RenderView),
        method(39, "GetNextClick", &I::GetNextClick),
        method(40, "SetFloorSize", &I::SetFloorSize),
        method(41, "SetObjectTecxture", &I::SetObjectTecxture),
        method(42, "GetFloorSize", &I::GetFloorSize),
        method(46, "SaveCameraPos", &I::SaveCameraPos),
        method(47, "SetCameraPos", &I::SetCameraPos),
        method(50, "GetCameraPos", &I::GetCameraPos),
        method(61, "StopDemoFile", &I::StopDemoFile),
        method(62, "GetObjectDataName", &I::GetObjectDataName),
        method(63, "DrawToDC", &I::DrawToDC),
        method(68, "MoveClump", &I::MoveClump),
        method(70, "SaveCameraPosExt", &I::SaveCameraPosExt),
        method(75, "GetPickedRecord", &I::GetPickedRecord),
        method(76, "Set3DEnvironment", &I::Set3DEnvironment),
    };
}

}  // namespace ko3d
