#pragma once
// Addresses of the card's dual-port memory that the host uses (in dual-port
// words; a 32-bit value takes GetWordsPerValue() words, low half first).

namespace nextmove {

inline constexpr int kDprBootAddress = 0;
inline constexpr int kDprBootCount = 2;
inline constexpr int kDprBootData = 3;
inline constexpr int kDprConsoleLevel = 5;
inline constexpr int kDprProgramStatus = 8;
inline constexpr int kDprHeartbeat = 13;
inline constexpr int kDprAdc = 272;  // + channel
inline constexpr int kDprInputs = 280;
inline constexpr int kDprOutputs = 282;
inline constexpr int kDprMailbox = 304;
inline constexpr int kDprTxCardRead = 336;
inline constexpr int kDprTxHostWrite = 337;
inline constexpr int kDprTxRing = 339;
inline constexpr int kDprRxHostRead = 403;
inline constexpr int kDprRxCardWrite = 404;
inline constexpr int kDprConsoleMode = 405;
inline constexpr int kDprRxRing = 406;
inline constexpr int kConsoleRingSize = 64;
inline constexpr int kSharedValueCount = 100;
inline constexpr int kDprAck = 1016;
inline constexpr int kDprEventWord1 = 1017;
inline constexpr int kDprEventWord2 = 1018;
inline constexpr int kDprFirmwareState = 1019;
inline constexpr int kDprTestWord = 1021;

inline constexpr int shared_value_address(int index) { return 468 + 2 * index; }

// Command words posted at the command address.
inline constexpr int kMailboxRequest = 1010;
inline constexpr int kBootLoad = 5;
inline constexpr int kBootStart = 6;
inline constexpr int kBootEntry = 8;
inline constexpr int kBootLoadDirect = 9;

}  // namespace nextmove
