// The engine object: construction, driver modes and the engine thread.

#include "PravoAPI/engine/stepper.h"

#include <algorithm>

#include "PravoAPI/engine/pv_timing.h"
#include "PravoAPI/engine/pv_trace.h"
#include "platform/sync/thread.h"
#include "platform/time/clock.h"

namespace pravo {

namespace {
constexpr std::uint32_t kWakeWaitMs = 120000;
constexpr std::uint32_t kWakePollMs = 10;
constexpr std::uint32_t kThreadEndWaitMs = 30000;
constexpr std::uint32_t kRunBeatMs = 25;
constexpr std::uint32_t kSlowBeatMs = 200;
}  // namespace

CStepper::CStepper(CStepDevice* owner) : threadClock(CPVFloat(50000) / CPVFloat(3)), device(owner) {
    CPVTrace::Trace(TRACE_VERBOSE, "CStepper created");
    const CPVFloat one(1);
    const CPVFloat startStop(".16666666");
    for (int i = 0; i < 8; ++i) {
        spu[i] = one;
        baseFeed[i] = startStop;
    }
    froFactor = one;
    queue.CreateBuffer(queueSize);
}

CStepper::~CStepper() {
    const DRIVERMODE m = mode.load();
    PV_ASSERT(kModule, m == 0 || m == -1);
    if (thread.joinable()) {  // never leave a running thread behind the object
        mode = 0;
        wake();
        interruptEvent.set();
        thread.join();
    }
}

void CStepper::baseInit(unsigned axes, unsigned outputs, unsigned inputs, unsigned adcs, unsigned dacs) {
    CPVTrace::Trace(TRACE_VERBOSE, "BaseInit %d Axes", axes);
    PV_ASSERT(kModule, axes != 0);
    numAxes = axes;
    numOutputs = outputs;
    numInputs = inputs;
    numAdcs = adcs;
    numDacs = dacs;
}

std::int32_t CStepper::setDriverMode(DRIVERMODE m) { return m == mode.load() ? 0 : doSetMode(m); }

std::int32_t CStepper::doSetMode(DRIVERMODE m) {
    std::lock_guard serial(modeChange);
    CPVTrace::Trace(TRACE_VERBOSE, "doSetMode ( %ld ) [CurMode = %ld]", static_cast<long>(m),
                    static_cast<long>(mode.load()));
    wakeEvent.reset();
    interruptEvent.set();
    if (mode.load() > 0 && thread.joinable()) {
        CPVTrace::Trace(TRACE_VERBOSE, " >> Waiting for ProcessThread...");
        while (interruptEvent.is_set() && !threadEnded.is_set()) platform::sleep_ms(50);
        CPVTrace::Trace(TRACE_VERBOSE, " >> ProcessThread Ready");
    }
    if (m != 0 && mode.load() <= 0) {
        CPVTrace::Trace(TRACE_VERBOSE, "Starting ProcessThread...");
        if (thread.joinable()) thread.join();  // a thread that ended on its own
        threadEnded.reset();
        thread = platform::start_thread([this] { doProcess(); }, platform::ThreadPriority::TimeCritical);
        CPVTrace::Trace(TRACE_VERBOSE, "ProcessThread Started");
    }
    if (m == 0 && mode.load() != -1) {
        mode = 0;
        CPVTrace::Trace(TRACE_VERBOSE, "Killing ProcessThread...");
        wake();
        if (thread.joinable()) {
            // The thread uses this engine until it ends: it is always joined, never
            // left running behind an engine that may be deleted next.
            if (!threadEnded.wait(kThreadEndWaitMs))
                CPVTrace::Trace(TRACE_WARNING, " >> ProcessThread still busy after %lu ms",
                                static_cast<unsigned long>(kThreadEndWaitMs));
            thread.join();
        }
        CPVTrace::Trace(TRACE_VERBOSE, " >> ProcessThread Killed");
    }
    _doConfigureForMode(m);
#if PRAVO_KERNEL_BUILD
    {
        CSLock lock(engineLock);
        onStopped(true);
    }
#else
    purgeCommands();
#endif
    SetMotors(false);
    mode = m;
    CPVTrace::Trace(TRACE_VERBOSE, "Waking ProcessThread...");
    wake();
    CPVTrace::Trace(TRACE_VERBOSE, "SetMode() done.");
    return 0;
}

void CStepper::wake() {
    ++wakeCount;
    wakeEvent.set();
}

std::int32_t CStepper::doSelfTest(unsigned long flags) {
    selfTestFlags = flags;
    return setDriverMode(2);
}

void CStepper::doProcess() {
    CPVTrace::Trace(TRACE_VERBOSE, "ProcessThread Started");
    CPVPaceMaker pace(0);
    pace.setPace(kRunBeatMs);
    // The mode this thread has been serving: a new thread finds the interrupt
    // of the mode change that started it, and must not stop moves queued since.
    DRIVERMODE served = -1;
    do {
        pace.waitForBeat();
        ++beatCount;
        if (interruptEvent.is_set()) {
            parkAndWake(served == 3);
            served = mode.load();
            switch (served) {
            case 1: pace.setPace(kSlowBeatMs); break;
            case 2:
                runSelfTest();
                pace.setPace(kSlowBeatMs);
                break;
            case 3:
                state = Idle;
                pace.setPace(kRunBeatMs);
                break;
            default: break;
            }
            pace.ResetToNow();
        }
        const DRIVERMODE m = mode.load();
        if (m == 1 || m == 3) {
            CSLock lock(engineLock);
            Process();
        }
    } while (mode.load() != 0);
    CPVTrace::Trace(TRACE_VERBOSE, "Exiting Process thread");
    threadEnded.set();
}

void CStepper::parkAndWake(bool wasRunning) {
    CPVTrace::Trace(TRACE_VERBOSE, "doProcess Interrupted (curmode = %ld)", static_cast<long>(mode.load()));
    if (wasRunning && mode.load() == 3) {
        CSLock lock(engineLock);
#if PRAVO_KERNEL_BUILD
        // The queue is cleared and the engine stopped before the thread parks.
        QueueAsyncCmd(REQUEST_ABORT, 0);
        Process();
#else
        processAsyncCmd(ASYNC_ESTOP, 0);
#endif
    }
    // A wake counts when the event is set or when one was given since parking:
    // a mode change may set the event and the next one reset it before this
    // thread runs again.
    const std::uint32_t seen = wakeCount.load();
    interruptEvent.reset();
    const std::uint64_t start = platform::now_ms();
    while (!wakeEvent.is_set() && wakeCount.load() == seen) {
        const std::uint64_t waited = platform::now_ms() - start;
        if (waited >= kWakeWaitMs) break;
        wakeEvent.wait(static_cast<std::uint32_t>(std::min<std::uint64_t>(kWakePollMs, kWakeWaitMs - waited)));
    }
    // Taking the wake clears it, so a later set means a new mode change (the
    // self test watches for one).
    wakeEvent.reset();
    CPVTrace::Trace(TRACE_VERBOSE, "doProcess Wakened (curmode = %ld)", static_cast<long>(mode.load()));
}

void CStepper::runSelfTest() {
    {
        CSLock lock(statusLock);
        selfTestResult = 1;
    }
    CPVTrace::Trace(TRACE_VERBOSE, "Running SelfTest...");
    const std::uint32_t result = _doSelfTest(selfTestFlags);
    CPVTrace::Trace(TRACE_VERBOSE, ">> Result = %ld", static_cast<long>(static_cast<std::int32_t>(result)));
    CSLock lock(statusLock);
    selfTestResult = result;
}

DRIVERMODE CStepper::getMode() {
    CSLock lock(statusLock);
    return mode.load();
}

CStepper::ProcessState CStepper::getState() { return state.load(); }

std::uint32_t CStepper::lastCompleted() {
    CSLock lock(statusLock);
    return publishedLastCompletedId;
}

STEPPER_PLATFORM CStepper::getPlatformForHWRev(std::uint32_t revision) {
    if (revision < 0x01000000u) return PLATFORM_ISA;
    if (revision < 0x02000000u) return PLATFORM_PCI_00;
    if (revision < 0x03000000u) return PLATFORM_PCI_03;
    CPVTrace::AssertFailed(kModule, __LINE__);
    return PLATFORM_UNDEFINED;
}

}  // namespace pravo
