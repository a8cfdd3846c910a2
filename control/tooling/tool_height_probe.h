#pragma once
// Where the tool-height sensor is, and where on each tool it is touched:
// kept in the tool library's file beside the tools.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

class CToolLibrary;

enum ToolSensorFlags : uint8_t {
    TSO_CENTERLINE = 1,      // touched on the centre line; offsets ignored
    TSO_ORIENT_SPINDLE = 2,  // the spindle turns to SpindleTurns first
};

struct ToolSensorOffsets {
    uint8_t Flags = TSO_CENTERLINE;
    double OffsetX = 0;  // contact point minus the sensor, inches
    double OffsetY = 0;
    double SpindleTurns = 0;  // fraction of a revolution, 0 <= value < 1

    bool operator==(const ToolSensorOffsets&) const = default;
};

class CToolHeightProbe {
public:
    virtual ~CToolHeightProbe() = default;

    // False (and zeros) while no position is defined.
    bool GetSensorPosition(double& x, double& y, double& z) const;
    void SetSensorPosition(double x, double y, double z);
    // False when the tool has no entry; a centre-line entry reads as
    // {TSO_CENTERLINE, 0, 0, 0}.
    bool GetToolOffsets(int tool, ToolSensorOffsets& out) const;
    void SetToolOffsets(int tool, const ToolSensorOffsets& offsets);
    void RemoveAll();
    bool IsChanged() const;

    // Reads the sensor data of the library's defined tools from `path`.
    int Load(const CToolLibrary& library, const std::string& path);
    // Writes it when something changed since the last load or save, in one
    // replacement of the file; 0 when the file could not be written.
    int Save(const CToolLibrary& library, const std::string& path);

private:
    void SetToolOffsetsLocked(int tool, const ToolSensorOffsets& offsets);

    mutable std::mutex lock_;
    // An entry without a record is a centre-line tool.
    std::unordered_map<uint16_t, std::optional<ToolSensorOffsets>> entries_;
    double x_ = 0, y_ = 0, z_ = 0;
    bool positionDefined_ = false;
    bool changed_ = false;
};

// The program's sensor data, loaded from the application's tool library on
// first use (the library must be loaded by then).
CToolHeightProbe& GetToolHeightProbe();
