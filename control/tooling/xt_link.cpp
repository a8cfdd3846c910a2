#include "control/tooling/xt_link.h"

#include <cstring>

int CAtcXTComm::EnterCommandMode(bool force) {
    std::lock_guard guard(lock_);
    if (force)
        commandMode_ = false;
    else if (commandMode_)
        return XT_OK;
    // A board in terminal mode takes 0xF0 as the way into command mode; the
    // framed 0xF0 that follows proves it is there and echoing.
    WriteByte(kXtEnterCommandMode);
    WriteByte(kXtEnterCommandMode);
    commandMode_ = true;
    if (!DiscardInput()) {
        // No frame can be told apart from a line that never falls silent.
        commandMode_ = false;
        return owner_ ? owner_->OnLinkError(XT_LINK_LOST) : XT_LINK_LOST;
    }
    XtCommand enter;
    enter.code = kXtEnterCommandMode;
    const int result = SendCommand(enter);
    commandMode_ = result == XT_OK;
    return result;
}

int CAtcXTComm::LeaveCommandMode(bool force) {
    std::lock_guard guard(lock_);
    if (force)
        commandMode_ = true;
    else if (!commandMode_)
        return XT_OK;
    XtCommand leave;
    leave.code = kXtLeaveCommandMode;
    const int result = SendCommand(leave);
    if (result == XT_OK) commandMode_ = false;
    return result;
}

int CAtcXTCommSim::SendQuery(XtQuery& query) {
    if (query.code == 1 && query.reply && query.length >= 2) {
        const uint16_t version = owner_ ? owner_->ExpectedVersion() : 0;
        query.reply[0] = static_cast<uint8_t>(version & 0xFF);
        query.reply[1] = static_cast<uint8_t>(version >> 8);
    } else if (query.code == 2 && query.reply && query.length >= 6) {
        std::memset(query.reply, 0, 6);
        query.reply[2] = 0x15;  // platter up, changer in, fork down
        query.reply[4] = 2;     // ready
    }
    return XT_OK;
}
