#pragma once
// The broker's one image of the controller: system fields, the channel, six
// axes, the output header, 32 tools, offsets and cycle parameters, in the
// order and widths every part of the broker (and a host poll's whole-image
// copy) relies on. Texts are fixed arrays holding a zero-terminated string;
// their width counts the terminating zero.
//
// The host's thread, the communication thread and the PLC scan thread all
// touch the image; fields that more than one thread writes or reads while
// another writes (the bridge's connected flag among them) are reached through
// std::atomic_ref (see shared_field.h), every other field is written whole by
// one side.

#include <cstddef>
#include <cstdint>

namespace nolvex {

constexpr int kAxisRecords = 6;
constexpr int kToolRecords = 32;
constexpr int kModalGroups = 23;
constexpr int kExtendedOffsetRows = 48;

struct NCChannelRecord {
    double programPosition[6];
    uint8_t bank3Register11Select;
    uint8_t modalCodes[kModalGroups];
    uint8_t mCodeSlots[10];
    double pathFeed;
    double returnApproachDistance;
    double returnFeed;
    int32_t currentNNumber;
    int32_t currentLineNumber;
    int32_t currentSequenceNumber;
    uint8_t currentTool;
    double activeToolOffset[3];
    uint8_t blockOffsetNumber;
    uint8_t toolNumber;
    uint8_t offsetNumberCopy;
    double defaultAcceleration;
    double hostDouble23;
    double distanceToGo[6];
    uint8_t dryRun;
    double dryRunFeed;
    uint8_t feedHold;
    uint8_t feedOverride;
    double bank3Register29;
    uint8_t jogOverride;
    uint8_t mBypass;
    uint8_t sBypass;
    uint8_t tBypass;
    uint8_t toolOffsetFlags;
    double maximumAcceleration;
    double maximumFeed;
    double bank3Register9;
    int32_t requestCode;
    uint8_t requestKind;
    char programPath[259];
    double externalWorkOffset[6];
    uint8_t optionalBlockSkip;
    uint8_t optionalStop;
    int32_t partsCount;
    double resumePosition[6];
    double programmedFeed;
    uint8_t bank3Register20Inverted;
    double rapidFeed;
    uint8_t rapidOverride;
    double blockMove[6];
    int32_t runTimeMinutes;
    int32_t searchLine;
    int32_t searchSequence;
    char searchText[256];
    uint8_t resumeAfterSkip;
    int32_t bank3Register49;
    uint8_t bank8Register8;
    double bank3Register27;
    uint8_t spindleEncoderPolarity;
    int32_t spindleEncoderCounts;
    double maximumSpindleSpeed;
    uint8_t spindleMotorPolarity;
    double spindleValue;
    double spindleSpeed;
    uint8_t spindleOverride;
    int32_t bank3Register48;
    uint8_t spindleState;
    uint8_t spindleMode;
    uint8_t channelState;
    double blockEnd[6];
    uint8_t defaultLifeMode;
    uint8_t jogFeedSelect;
    int32_t errorCode;
    uint8_t errorKind;
    char errorBlock[259];
    int32_t errorLine;
    char errorMessage[256];
    uint8_t errorFlag1;
    uint8_t errorFlag2;
    int32_t checkStartTick;
    int32_t skipValue;
    uint8_t skipArmed;
    uint8_t bank3Register52;
    uint8_t inclinedAxisOn;
    double inclination;
    uint8_t bank3Register61;
    double bank3Register23;
    double plcSpindleSpeed;
    uint8_t bank8Register90;
    uint8_t ownReferencePositions;
};

struct NCAxisRecord {
    uint8_t inUse;
    double actualPosition;
    double velocity;
    uint8_t limitState;
    double memoryValue;
    double backlash;
    double item6Value;
    char name[5];
    double machinePosition;
    double item9Value;
    uint8_t forceEnabled;
    double item11Value;
    double item13Value;
    double item14Value;
    uint8_t driveEnabled;
    uint8_t encoderPolarity;
    int32_t encoderResolution;
    double deviation;
    double item19Value;
    uint8_t homingRequested;
    uint8_t homeDirection;
    uint8_t item24Value;
    uint8_t homeMode;
    double referenceOffset;
    double referencePosition;
    double item28Value;
    double item29Value;
    uint8_t item30Value;
    double inPositionWidth;
    double item32Value;
    double jogFeed;
    double jogIncrement;
    double target;
    uint8_t negativeLimit;
    uint8_t positiveLimit;
    uint8_t item43Value;
    uint8_t item44Value;
    uint8_t item45Value;
    double item46Value;
    double item47Value;
    uint8_t motorPolarity;
    uint8_t inPositionByPosition;
    uint8_t item51Value;
    double item52Value;
    double item53Value;
    uint8_t item54Value;
    uint8_t rotary;
    uint8_t rotaryWrap;
    uint8_t rotaryCode;
    double item59Value;
    double item60Value;
    uint8_t motionState;
    uint8_t item62Value;
    double item63Value;
    double secondJogFeed;
    uint8_t handWheelOn;
    double handWheelOffset;
    double notedPosition;
    uint8_t item68Value;
    uint8_t item69Value;
    int32_t sixthAxisValues[3];
    int32_t moveCycle;
};

struct NCToolRecord {
    int32_t item0Value;
    int32_t group;
    double xGeometry;
    double xWear;
    int32_t lifeLimit1;
    int32_t lifeLimit2;
    uint8_t lifeMode;
    int32_t toolNumber;
    double radiusGeometry;
    double radiusWear;
    int32_t item10Value;
    int32_t lifeUsed1;
    int32_t lifeUsed2;
    double zGeometry;
    double zWear;
    uint8_t tipDirection;
};

struct NCSharedMemory {
    // System fields.
    uint8_t controllerReady;
    uint8_t connected;  // written by the bridge through the address it was given
    uint8_t commThreadRunning;
    int32_t bank8Register33;
    char protocolTag[256];
    uint8_t resetPending;
    int32_t openMark;
    char controllerIdentity[256];
    int32_t openCount;
    uint8_t hostToPlcByte8;
    char firmwareVersion[259];
    int32_t extraAxisCount;
    uint8_t eStop;
    uint8_t handWheelAxis;
    uint8_t handWheelOn;
    uint8_t handWheelStep;
    uint8_t plcCommand8Copy;
    uint8_t controllerAxisCount;
    uint8_t enableSelect;
    uint8_t plcEnabled;
    char plcProgramPath[256];
    uint8_t plcState;
    uint8_t hostToPlcByte9;
    int32_t bank3Register53;
    int32_t bank3Register63;
    double bank3Register38;
    double bank3Register39;
    double bank3Register40;
    char messageFileExtension[8];

    NCChannelRecord channels[1];
    NCAxisRecord axes[kAxisRecords];
    uint8_t outputHeader[3];
    NCToolRecord tools[kToolRecords];

    // Work offsets, settings and cycle parameters.
    double workOffsets[6][6];
    char subProgramFolder[256];
    double arcTolerance;
    double peckClearance;
    uint8_t tWordFormat;
    double roughingDepth;
    double roughingRetract;
    double reliefX;
    double reliefZ;
    int32_t divisions;
    double peckRetract;
    double finishAllowance;
    double minimumCutDepth;
    int32_t finishPasses;
    double chamferAmount;
    int32_t toolAngle;
    uint8_t peckMode;
    uint8_t diameterProgramming;
    int32_t bank8Register34;
    uint8_t gCodeSystem;
    int32_t macroTimeLimit;
    uint8_t bank8Register37;
    uint8_t feedPerMinuteDefault;
    uint8_t inchDefault;
    uint8_t cornerMode;
    // Milling parameters: G68 R adds to the angle under G91 when 1, the
    // axes the controller moves at once, the lines a check reads at most
    // per file (0 = no limit).
    uint8_t incrementalRotation;
    uint8_t simultaneousAxes;
    int32_t checkLineLimit;
    int32_t commCycleCounter;
    double workShift[6];
    double extendedWorkOffsets[kExtendedOffsetRows][6];
};

// The extended work-offset file holds the work shift and the 48 rows.
constexpr size_t kWorkOffsetFileSize = sizeof(double) * 6 * (1 + kExtendedOffsetRows);
static_assert(kWorkOffsetFileSize == 2352);

}  // namespace nolvex
