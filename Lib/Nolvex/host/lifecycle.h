#pragma once
// The broker's life with a controller: initialise (bridge and image), reset
// (sockets and handshake), open (the set-up that fills the image), loaded
// (end of start-up), close and finalize.

#include <cstdint>

#include "Lib/Nolvex/model/broker.h"

namespace nolvex {

enum BrokerStatus : int32_t { kBrokerOk = 0, kLinkDown = 7, kBridgeNotLoaded = 8, kSocketsNotOpened = 9 };

constexpr int32_t kBrokerVersion = 806;

int32_t Initialize(const char* bridgeFile);
int32_t InitializeWithHandle(void* bridgeHandle);
int32_t Reset(int32_t address3, int32_t address4);
int32_t Open(BrokerNotifyProc notify);
int32_t Loaded();
int32_t Close();
int32_t Finalize();
int32_t DeviceCount(int32_t cls, int32_t kind);

// The open set-up; 1 when it ran to its end, 0 when the PLC memory could not
// be had.
int32_t ConstructSharedMemory(Broker& broker);
void DestructSharedMemory(Broker& broker);
void FinishStartUp(Broker& broker);

}  // namespace nolvex
