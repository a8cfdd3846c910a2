#pragma once
// The records the turning interpreter shares between its phases: the modal
// state of the dialect, the decoded block, the error record, and the output
// records the channel hands to the block stream.

#include <cstdint>

#include "Lib/Nolvex/image/nc_shared_memory.h"

namespace nolvex::turning {

constexpr int kAxes = 6;         // X, Y, Z, A, C, B
constexpr int kOffsetRows = 54;  // G54-G59, then G54 P1-P48
constexpr int kTextSize = 256;
constexpr int kOutputRecords = 10;  // seven blocks and the corner records after the last

// Modal group slots that the phases read by number.
enum GroupSlot : int {
    kMotion = 0,
    kPlane = 1,
    kDistance = 2,
    kUnits = 3,
    kCompensation = 4,
    kCycle = 9,
    kWorkOffset = 10,
    kReturnLevel = 11,
    kPathMode = 12,
    kFeedMode = 13,
    kOneShot = 14,
    kMachineCoords = 15,
    kSurfaceSpeed = 16,
    kSingleCycle = 20,
};

struct ModalState {
    uint8_t axisAbsolute[kAxes];
    uint8_t rAbsolute;
    uint8_t bottomAbsolute;
    int32_t sequenceNumber;
    int32_t toolNumber;
    int32_t pendingSteps;
    int32_t offsetNumber;
    int32_t axisOffsetNumber[kAxes];
    int32_t mCode[3];
    int32_t group[kModalGroups];
    int32_t repeatCount;
    int32_t lineNumber;
    int32_t latchedReturnMode;
    uint16_t step;
    uint16_t totalSteps;
    double axisWord[kAxes];
    double arcCentre[3];
    double feed;
    double dwellG4;
    double spindleSpeed;
    double peckDepth;
    double rValue;
    double bottomValue;
    double drillDepth;
    double cycleDwell;
    int32_t countWord;
    int32_t lWord;
    int32_t hValue;
    int32_t hAxis;
};

struct DecodedBlock {
    uint8_t programEnd;
    uint8_t syncPoint;
    uint8_t axisAbsolute[kAxes];
    char blockText[kTextSize];
    char programPath[kTextSize];
    int32_t sequenceNumber;
    int32_t lineNumber;
    int32_t moveKind;
    int32_t plane;
    int32_t workOffsetCode;
    int32_t returnLevel;
    int32_t pathMode;
    int32_t feedMode;
    int32_t offsetNumber;
    int32_t axisOffsetNumber[kAxes];
    int32_t toolNumber;
    int32_t mCode[3];
    int32_t group[kModalGroups];
    double noseRadius;
    double lengthOffset[kAxes];
    double axisValue[kAxes];
    double arcCentre[3];
    double feed;
    double dwell;
    double spindleSpeed;
    double arcRadius;
    int32_t g12Count, g12Radius, g12L, g12Q;
    int32_t cycleWords[4];
    int32_t fileOffset;
    int32_t hValue, hAxis;
};

struct InterpErrorRecord {
    int32_t code;
    char blockText[kTextSize];
    char message[kTextSize];
};

struct InterpreterRecord {
    char programPath[kTextSize];
    int32_t lineNumber;
    int32_t sequenceNumber;
    uint8_t plane;
    double workOffsetRow[kAxes];
    double endPosition[kAxes];
    double arcCentre[3];
    double feed;
    double spindleSpeed;
    uint16_t group[kModalGroups];
    uint16_t mCode[3];
    uint16_t toolNumber;
    uint16_t offsetNumber;
    double dwell;
    uint16_t axisOffsetNumber[4];
    uint16_t moveKind;
    uint16_t workOffsetCode;
    uint16_t returnLevel, pathMode, feedMode;
    uint8_t axisAbsolute[kAxes];
    char blockText[kTextSize];
    int32_t g12Count, g12Radius, g12L, g12Q;
    int32_t cycleWords[4];
    uint8_t axisWordPresent[kAxes];
    int32_t fileOffset;
    int32_t hValue, hAxis;
};

struct OutputBuffer {
    int32_t recordCount;
    InterpreterRecord records[kOutputRecords];
    uint8_t stopLookAhead;
    uint8_t streamEnd;
};

struct OutputResult {
    int32_t code;
    char blockText[kTextSize];
    char message[kTextSize];
    int32_t nextIndex;
};

// Interpreter error codes that more than one phase reports.
enum InterpError : int32_t {
    kErrFileOpen = 1,
    kErrIfWithoutGoto = 2,
    // A program line over 255 characters: row 2 is the fault of the NC file.
    kErrLineTooLong = 2,
    kErrSubProgramName = 3,
    kErrSubProgramEnd = 4,
    kErrCompensationArc = 7,
    kErrLoop = 7,
    kErrArcRadius = 9,
    kErrNoFeed = 10,
    kErrFullCircle = 11,
    kErrJumpTarget = 12,
    kErrNesting = 13,
    kErrFeedTooHigh = 16,
    kErrMacroRead = 17,
    kErrTwoCorners = 31,
};

}  // namespace nolvex::turning
