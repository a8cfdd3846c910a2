/*
 * Gives card operations one uint16_t result type, so that a card's own status and a library error
 * can pass up through the same return value. Callers compare with kOk to detect failure and with a
 * named value to tell the cause.
 */
#pragma once
// Status values of the NextMove library: 0 is success, values below 1000
// come from the card, the others are the library's own.

#include <cstdint>

namespace nextmove {

inline constexpr uint16_t kOk = 0;
inline constexpr uint16_t kCardBufferFull = 59;
inline constexpr uint16_t kCardBusy = 92;
inline constexpr uint16_t kBootNotReady = 1002;
inline constexpr uint16_t kFirmwareSectionCut = 1009;
inline constexpr uint16_t kTimeout = 1010;
// Also returned for forced accesses on the paths that still check the range.
inline constexpr uint16_t kAddressRange = 1011;
inline constexpr uint16_t kNoMemory = 1012;
inline constexpr uint16_t kBadBootType = 1013;
inline constexpr uint16_t kDualPortTest = 1014;
inline constexpr uint16_t kNotWritable = 1017;
// Covers data that ends too early, such as a COFF file cut short or an upload with fewer bytes
// than its count.
inline constexpr uint16_t kFileFailed = 1028;
inline constexpr uint16_t kBadMode = 1029;
inline constexpr uint16_t kTempFileFailed = 1033;
inline constexpr uint16_t kNullBuffer = 1034;
// Comes from the library before a transfer is tried: the driver port, or the memory image, is not
// open.
inline constexpr uint16_t kDeviceClosed = 1039;
inline constexpr uint16_t kSharedIndex = 1050;
inline constexpr uint16_t kCancelled = 1053;
inline constexpr uint16_t kConsoleEmpty = 1056;
inline constexpr uint16_t kConsoleFull = 1057;
inline constexpr uint16_t kConsoleCorrupt = 1061;
inline constexpr uint16_t kUnsupported = 1062;
inline constexpr uint16_t kOpenFailed = 1063;
inline constexpr uint16_t kBadObjectFile = 1064;
inline constexpr uint16_t kBadPointer = 1066;
inline constexpr uint16_t kHeartbeatStopped = 1068;
inline constexpr uint16_t kDeviceOpenFailed = 1070;
inline constexpr uint16_t kLineTooLong = 1078;
inline constexpr uint16_t kFirmwareFailed = 1079;
// The control call failed, or its answer was too short to hold a status.
inline constexpr uint16_t kDeviceCallFailed = 1084;
inline constexpr uint16_t kBadEventKind = 1086;
// GetCardInfo returns this when the firmware state word is not 1, before it writes a command.
inline constexpr uint16_t kInfoUnavailable = 1087;
inline constexpr uint16_t kMailboxNotTaken = 1091;
inline constexpr uint16_t kMailboxReplyLate = 1092;
inline constexpr uint16_t kMailboxReplySize = 1093;
inline constexpr uint16_t kAckPending = 1094;
// Guards the command words at the end of the memory; the raw writes accept these addresses when
// forced.
inline constexpr uint16_t kReservedAddress = 1126;
inline constexpr uint16_t kNegativeDelay = 1131;
inline constexpr uint16_t kHandlerInstalled = 1136;
inline constexpr uint16_t kBadPackedImage = 1138;
inline constexpr uint16_t kUnpackNotWritable = 1139;

// Waits on the card that the card's design leaves open end after this long.
inline constexpr uint32_t kHardwareWaitMs = 5000;

}  // namespace nextmove
