#pragma once
// The checker's one state: its reading position, sub-program stack, modal
// slots, the flags its rules keep from block to block and its macro state.
// The checker reads programs apart from the interpreter on purpose (its own
// position, modal groups and copy of each block); only the image, the macro
// callbacks and the stop flag are shared.

#include <cstdint>
#include <cstdio>
#include <string>

#include "Lib/Nolvex/turning/interp_records.h"
#include "Lib/Nolvex/turning/syntax_check.h"

namespace nolvex::turning {

constexpr int kCheckSlots = 23;
constexpr int kCheckCallLevels = 9;    // sub-program levels below the main program
constexpr int kCheckLoopNumbers = 10;  // DO 1 .. DO 10
constexpr int kCheckLoopDepth = 9;     // nested WHILE loops

// Codes of the checker that its own parts raise by name.
enum CheckCode : int {
    kCheckMainUnreadable = 1,
    kCheckSubUnreadable = 2,
    kCheckSubWithoutM99 = 4,
    kCheckIllegalCharacter = 5,
    kCheckCompensationOpen = 6,
    kCheckCycleOpen = 7,
    kCheckParentheses = 9,
    kCheckEightBit = 10,
    kCheckTooLong = 11,
    kCheckSelfCall = 205,
    kCheckLoopMismatch = 257,
    kCheckTimeLimit = 270,
};

struct CheckLevel {
    char path[kTextSize];
    long offset;
    int32_t line;
    int encoding;
};

struct CheckState {
    SyntaxCheckResult* result = nullptr;
    int32_t slot[kCheckSlots]{};

    bool programEnd = false;
    bool endOfFile = false;
    bool m98Pending = false;
    bool m99Pending = false;
    bool feedSeen = false;
    bool g41 = false;
    bool g42 = false;
    bool rigidTapping = false;
    bool lookAhead = false;  // G08 P1 to P3 (milling)

    bool shapePending = false;
    int shapeState = 0;
    int shapeStart = -1;
    int shapeEnd = -1;

    std::FILE* file = nullptr;
    long offset = 0;
    long lastPosition = 0;  // where the line now being checked starts
    int32_t line = 0;
    int encoding = -1;  // 0 single-byte, 1 UTF-16 LE, 2 UTF-16 BE, 3 UTF-8
    char calledFile[kTextSize]{};

    int depth = 0;
    CheckLevel levels[kCheckCallLevels + 1]{};

    // Macro state.
    bool jumpPending = false;
    char jumpTarget[32]{};
    int loopDepth = 0;
    int doByDepth[kCheckLoopDepth + 1]{};
    long whileOffset[kCheckLoopNumbers + 1]{};
    int32_t whileLine[kCheckLoopNumbers + 1]{};
    uint32_t startTick = 0;
};

CheckState& checkState();

// The image the interpreter was started on (null before it is).
NCSharedMemory* CheckImage();
bool CheckStopRequested();
// True when the macro time limit is set and the check has run longer.
bool CheckTimeExceeded();
int32_t CheckTimeLimit();

// The checker's reading of program files.
// Opens a file found without case; null when it cannot be opened.
std::FILE* OpenCheckFile(const char* path);
void CloseCheckFile();
// The next normalised line of the current file into `block` (256 bytes):
// 0, or 4 at the end of a sub-program, 9 or 10 from normalising. At the end
// of the main program the block is "M02".
int ReadCheckLine(char* block);
int NormaliseCheckLine(char* text);

// The macro pass: the next rewritten block, or a code.
int ReadCheckBlock(char* path, char* block);
int CheckEvaluateExpression(double* out, const char* text);
// The index of the "]" that closes the "[" at `open`, or npos.
size_t ClosingBracket(const std::string& text, size_t open);

// The whole-program check's frame: its state reset to the dialect's start
// slots, the walk block by block (up to `lineLimit` lines of a file when it
// is above 0), and the loop still open at the end (its WHILE line).
void ResetCheck(const char* path, SyntaxCheckResult* result, const int32_t* startSlots);
void WalkProgram(char* path, int& code, int32_t lineLimit);
void ReportOpenLoop(int& code);
// The result record of a finished check: line, code, message row and file;
// the file is closed. Returns `result`.
SyntaxCheckResult* FinishCheck(char* path, SyntaxCheckResult* result, int code);

// The block rules, with the sub-program call and return at their end.
int CheckBlockSyntax(char* block, char* path);
int CheckContourShape(char* path, char* block);
bool HasDwellCode(const char* block);

}  // namespace nolvex::turning
