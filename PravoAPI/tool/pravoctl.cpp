// pravoctl: the stepper API from the command line, for anyone checking a
// stepper card (simulated or real) without the control program. It creates
// "PravoAPI.Pravo" through the class registry, as the control program does.
//
//   pravoctl [--instance N] [--no-self-test]
//       Connects card instance N (default 0), checks the version handshake,
//       prints Connected, Platform, NumAxes, NumInputs and NumOutputs, runs
//       the card's self test (driver mode 2) and prints its result, then
//       disconnects. Exit status 0 when connected and the self test passed.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "PravoAPI/server/pravo_interface.h"
#include "platform/com/class_registry.h"

namespace {

using namespace pravo;

constexpr std::uint32_t kSelfTestRunning = 1;
constexpr std::uint32_t kSelfTestPassed = 2;
constexpr int kSelfTestWaitMs = 5000;

int usage() {
  std::fprintf(stderr, "usage: pravoctl [--instance N] [--no-self-test]\n");
  return 2;
}

std::uint32_t runSelfTest(IPravo& card) {
  card.doSelfTest(0);
  std::uint32_t result = kSelfTestRunning;
  for (int waited = 0; waited < kSelfTestWaitMs; waited += 50) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    card.get_SelfTestResults(&result);
    if (result != kSelfTestRunning) break;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::int32_t instance = 0;
  bool selfTest = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--instance") == 0 && i + 1 < argc) {
      instance = std::stoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--no-self-test") == 0) {
      selfTest = false;
    } else {
      return usage();
    }
  }
  std::shared_ptr<IPravo> card;
  if (const auto hr = platform::com::create_instance(kProgIdPravoCurrent, &card); platform::com::failed(hr) || !card) {
    std::fprintf(stderr, "pravoctl: cannot create %s (0x%08X)\n", std::string(kProgIdPravoCurrent).c_str(),
                 static_cast<unsigned>(hr));
    return 1;
  }
  card->Connect(instance);
  VARIANT_BOOL connected = VARIANT_FALSE;
  card->get_Connected(&connected);
  std::printf("Connected: %s\n", connected ? "yes" : "no");
  if (!connected) return 1;
  std::uint8_t magic = 0;
  if (card->ReadByte(READBYTE_MAGIC_ADDRESS, &magic) != platform::com::S_OK || magic != READBYTE_MAGIC_VALUE) {
    std::printf("This software requires a newer version of the Stepper Interface DLL.\n");
    return 1;
  }
  std::int32_t platformKind = 0;
  std::uint32_t axes = 0, inputs = 0, outputs = 0;
  card->get_Platform(&platformKind);
  card->get_NumAxes(&axes);
  card->get_NumInputs(&inputs);
  card->get_NumOutputs(&outputs);
  std::printf("Platform: %d\nNumAxes: %u\nNumInputs: %u\nNumOutputs: %u\n", platformKind, axes, inputs, outputs);
  int status = 0;
  if (selfTest) {
    const std::uint32_t result = runSelfTest(*card);
    std::printf("SelfTest: %d\n", static_cast<std::int32_t>(result));
    status = result == kSelfTestPassed ? 0 : 1;
  }
  card->Disconnect();
  return status;
}
