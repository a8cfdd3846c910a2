#pragma once
// The lathe edition's hold on the lathe tool library server: a holder of
// the one library object and a short-lived holder of one of its tools.
// Every call checks the pointer first and turns a failure code into a
// `ComError`, so that a server fault is caught where the edition can report
// it instead of being taken as an answer.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Turnkit/interfaces.h"
#include "platform/com/hresult.h"

namespace lathe {

using platform::com::HRESULT;

// A failure code of the server (or E_POINTER for an empty holder) and the
// interface it came from.
class ComError : public std::runtime_error {
public:
    ComError(HRESULT code, std::string_view interfaceId);
    HRESULT code() const { return code_; }
    const std::string& interfaceId() const { return interfaceId_; }

private:
    HRESULT code_;
    std::string interfaceId_;
};

class CTTool {
public:
    CTTool() = default;
    // Attaches to `object` when it is a tool; false (and empty) otherwise.
    bool Attach(const std::shared_ptr<platform::com::IDispatch>& object);
    bool IsEmpty() const { return !tool_; }
    void Release() { tool_.reset(); }

    bool Valid() const;
    int Station() const;  // 1-based
    double OffsetZ() const;
    double OffsetX() const;
    int ToolType() const;
    int ToolReference() const;
    std::string Name() const;
    std::string Description(bool convertToMetric) const;
    void DrawTool(std::int32_t window, int left, int top, int right, int bottom, double scale) const;
    std::int32_t CreateToolPolyline(bool aboveAxis) const;
    // The insert outline as (first, second) pairs in the server's order,
    // copied out of the server; empty when the tool has none.
    std::vector<double> CreateToolPoints() const;
    void FreeToolPolyline(std::int32_t curve) const;
    // The server's object, for drawing code that paints tools of the server
    // itself; null for an empty holder.
    turnkit::ITTool* Object() const { return tool_.get(); }

private:
    turnkit::ITTool& tool() const;
    std::shared_ptr<turnkit::ITTool> tool_;
};

class CTToolLibrary {
public:
    // Creates the server's library object; empty when it cannot be created.
    CTToolLibrary();
    // Holds a given object (tests, and a library created elsewhere).
    explicit CTToolLibrary(std::shared_ptr<turnkit::ITToolLibrary> library) : library_(std::move(library)) {}

    bool IsEmpty() const { return !library_; }
    int LibrarySize() const;
    // The tool of `number`; an empty holder when there is none.
    CTTool GetTool(int number) const;
    // True when every material and tool was read.
    bool ReadLibrary(const std::string& path);
    bool WriteLibrary(const std::string& path);
    bool Dirty() const;
    void HelpFileName(const std::string& path);
    // The set-up dialog opened at (posZ, posX): the selected tool, or -999
    // when the operator cancelled.
    int SetupAtPosition(int initialTool, std::int32_t window, bool unitsInch, int maxStations, double posZ,
                        double posX);

private:
    turnkit::ITToolLibrary& library() const;
    std::shared_ptr<turnkit::ITToolLibrary> library_;
};

// Raises `hr` as a ComError of `interfaceId` when it is a failure code.
void check_hresult(HRESULT hr, std::string_view interfaceId);

}  // namespace lathe
