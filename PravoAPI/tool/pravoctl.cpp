// pravoctl: the stepper API from the command line, for anyone checking a
// stepper card (simulated or real) without the control program. It creates
// "PravoAPI.Pravo" through the class registry, as the control program does.
//
//   pravoctl [--instance N] [--no-self-test] [--move UNITS] [--home INPUT]
//       Connects card instance N (default 0), checks the version handshake,
//       prints Connected, Platform, NumAxes, NumInputs and NumOutputs, runs
//       the card's self test (driver mode 2) and prints its result. With
//       --move it runs axis 0 (100 steps per unit) to UNITS and prints its
//       Position; with --home it homes axis 0 on switch input INPUT and
//       prints Homed and the position. Then it disconnects. Exit status 0
//       when connected and every step succeeded; 2, with the usage, for an
//       option value that is no number (or a position beyond the card's
//       32-bit step count).
//       PRAVO_SIM_CARD=new makes the simulated card a new card.

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
constexpr int kMotionWaitMs = 30000;

constexpr double kStepsPerUnit = 100;
constexpr double kStepLimit = 2147483647;  // the card counts steps in 32 bits

int usage() {
    std::fprintf(stderr, "usage: pravoctl [--instance N] [--no-self-test] [--move UNITS] [--home INPUT]\n");
    return 2;
}

// The whole of `text` as a 32-bit whole number.
bool parseWhole(const char* text, std::int32_t& value) {
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    value = static_cast<std::int32_t>(parsed);
    return true;
}

// The whole of `text` as a position of axis 0 whose steps the card can count.
bool parseUnits(const char* text, double& units) {
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(parsed)) return false;
    if (std::fabs(parsed * kStepsPerUnit) > kStepLimit) return false;
    units = parsed;
    return true;
}

int badValue(const char* option, const char* text) {
    std::fprintf(stderr, "pravoctl: %s needs %s, not \"%s\"\n", option,
                 std::strcmp(option, "--move") == 0 ? "a position of axis 0 in units" : "a whole number", text);
    return usage();
}

// Axis 0 in run mode: 100 steps per unit, acceleration 500, start/stop feed 5, at most 100 units/s.
void prepareAxis(IPravo& card) {
    card.put_DriverMode(3);
    card.put_AxisEnabled(0, VARIANT_TRUE);
    card.configureAxis(0, kStepsPerUnit, 500, 5, 0, 0, 100, VARIANT_FALSE, 0, 0);
}

bool waitForCompletion(IPravo& card, std::uint32_t id) {
    for (int waited = 0; waited < kMotionWaitMs; waited += 10) {
        std::uint32_t last = 0;
        card.get_LastCompletedID(&last);
        if (last == id) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

double axisPosition(IPravo& card) {
    double position = 0;
    card.getAxisPosition(0, &position);
    return position;
}

bool moveAxis(IPravo& card, double units) {
    const double target[8] = {units};
    if (const auto hr = card.bufferLinearX(1, 0x01, 50, 0, target); platform::com::failed(hr)) {
        std::fprintf(stderr, "pravoctl: the card refused the move to %g (0x%08X)\n", units, static_cast<unsigned>(hr));
        return false;
    }
    const bool done = waitForCompletion(card, 1);
    std::printf("Position: %.4f\n", axisPosition(card));
    return done;
}

bool homeAxis(IPravo& card, std::int32_t input) {
    card.setAxisInputs(0, input, 0, 0);
    card.configureAxisHoming(0, 20, 2, 5, 1, VARIANT_FALSE);
    card.bufferHomeAxis(2, 0);
    const bool done = waitForCompletion(card, 2);
    std::printf("Homed: %s\nPosition: %.4f\n", done ? "yes" : "no", axisPosition(card));
    return done;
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
    bool move = false, home = false;
    double moveTo = 0;
    std::int32_t homeInput = 0;
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (std::strcmp(option, "--instance") == 0 && i + 1 < argc) {
            if (!parseWhole(argv[++i], instance)) return badValue(option, argv[i]);
        } else if (std::strcmp(option, "--move") == 0 && i + 1 < argc) {
            move = true;
            if (!parseUnits(argv[++i], moveTo)) return badValue(option, argv[i]);
        } else if (std::strcmp(option, "--home") == 0 && i + 1 < argc) {
            home = true;
            if (!parseWhole(argv[++i], homeInput)) return badValue(option, argv[i]);
        } else if (std::strcmp(argv[i], "--no-self-test") == 0) {
            selfTest = false;
        } else {
            return usage();
        }
    }
    std::shared_ptr<IPravo> card;
    if (const auto hr = platform::com::create_instance(kProgIdPravoCurrent, &card);
        platform::com::failed(hr) || !card) {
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
    if (move || home) prepareAxis(*card);
    if (move && !moveAxis(*card, moveTo)) status = 1;
    if (home && !homeAxis(*card, homeInput)) status = 1;
    card->put_DriverMode(0);
    card->Disconnect();
    return status;
}
