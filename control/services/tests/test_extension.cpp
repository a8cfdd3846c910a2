// Extension libraries for the extension host tests, built in several forms
// from this one file. They report what happened through the host's own
// functions, as a real extension reaches the machine: each sets a raw output.

#include <stdexcept>

extern "C" int GetAppVersion();
extern "C" int SetRawOutput(unsigned n, int on);

extern "C" {

#if defined(EXT_OK)
// Output 5: initialised and the host's version seen; output 6: told to exit.
int InitExtEx(void* instance, int) { return SetRawOutput(5, GetAppVersion() == 259 && instance) ? 0 : 1; }
int ExitExt() { return SetRawOutput(6, 1); }
#elif defined(EXT_PLAIN)
int InitExt() {
    SetRawOutput(7, 1);
    return 0;
}
#elif defined(EXT_FAIL)
int InitExt() {
    SetRawOutput(8, 1);
    return 3;
}
int ExitExt() { return SetRawOutput(9, 1); }  // never called: the library did not start
#elif defined(EXT_THROW)
int InitExt() { throw std::runtime_error("extension cannot start"); }
#else
int NotAnEntryPoint() { return 0; }
#endif
}
