/*
 * Formats joint values and the gripper opening as command lines for the host, and picks the
 * hand-shake lines by the window's INIT state.
 */
#include "sim3d/robots/robot_replies.h"

#include <cstdio>

#include "sim3d/engine/host_replies.h"

namespace ko3d {

std::string SetJointText(const float angles[9]) {
    std::string text = "SETJOINT 1";
    // Only the first eight of the nine values go out; -1500.7 is sent as -1500.
    for (int i = 0; i < 8; ++i) text += " " + std::to_string(static_cast<long>(angles[i]));
    return text + " \r\n";
}

void SendSetJoint(SimWindowContext& context, const float angles[9]) { SendToHost(&context, SetJointText(angles)); }

std::string SetGripperText(std::int32_t opening, int flag) {
    char text[64];
    // An opening of 69999 prints as 69.999000.
    std::snprintf(text, sizeof text, "SETGRIPPER 1 %f %d ", static_cast<double>(opening) / 1000.0, flag);
    return text;
}

void SendReinit(SimWindowContext& context) {
    switch (context.initState) {
    case kInitSendJointsOnly:
        SendToHost(&context, "REINIT 1 1 1");
        SendToHost(&context, "GETJOINT 1");
        return;
    case kInitSendAll: SendToHost(&context, "REINIT 1 1 1"); return;
    default: SendToHost(&context, "GETJOINT 1"); return;
    }
}

}  // namespace ko3d
