/*
 * Wraps the tool library server's interfaces in holders that turn failure codes into ComError
 * exceptions. A CTToolLibrary creates the server object and hands out CTTool holders for single
 * tools. The accessors reach the interface through library() or tool(), which throw when the
 * holder is empty, and pass the result to check_hresult. Constructing a library or attaching a
 * tool can therefore fail quietly, and the error shows at the first use unless the caller tests
 * IsEmpty.
 */
#include "control/lathe/tool_library_client.h"

#include <cstdio>

#include "Turnkit/class_ids.h"
#include "platform/com/class_registry.h"
#include "platform/dynlib/dynamic_library.h"

namespace lathe {

using namespace platform::com;

namespace {

std::string error_text(HRESULT code, std::string_view interfaceId) {
    char text[96];
    // The explicit length is needed because a string_view need not end in a zero byte; snprintf
    // cuts a text too long for the buffer.
    std::snprintf(text, sizeof text, "tool library server error 0x%08X (%.*s)", static_cast<unsigned>(code),
                  static_cast<int>(interfaceId.size()), interfaceId.data());
    return text;
}

constexpr std::string_view kTool = turnkit::kIidITTool;
constexpr std::string_view kLibrary = turnkit::kIidITToolLibrary;

}  // namespace

ComError::ComError(HRESULT code, std::string_view interfaceId)
    : std::runtime_error(error_text(code, interfaceId)), code_(code), interfaceId_(interfaceId) {}

// Only failure codes throw. Other success codes than S_OK pass, which is why ReadLibrary and
// WriteLibrary compare the code again.
void check_hresult(HRESULT hr, std::string_view interfaceId) {
    if (failed(hr)) throw ComError(hr, interfaceId);
}

// The old tool is released first, so a failed attach leaves the holder empty and not on the
// previous tool. An exception from the query is turned into false.
bool CTTool::Attach(const std::shared_ptr<IDispatch>& object) {
    tool_.reset();
    if (!object) return false;
    try {
        tool_ = platform::com::query<turnkit::ITTool>(object);
    } catch (...) {
        tool_.reset();
    }
    return !IsEmpty();
}

turnkit::ITTool& CTTool::tool() const {
    if (!tool_) throw ComError(E_POINTER, kTool);
    return *tool_;
}

bool CTTool::Valid() const {
    std::int32_t valid = 0;
    check_hresult(tool().get_Valid(&valid), kTool);
    return valid != 0;
}

int CTTool::Station() const {
    std::int16_t station = 0;
    check_hresult(tool().get_Station(&station), kTool);
    return station;
}

double CTTool::OffsetZ() const {
    double value = 0.0;
    check_hresult(tool().get_OffsetZ(&value), kTool);
    return value;
}

double CTTool::OffsetX() const {
    double value = 0.0;
    check_hresult(tool().get_OffsetX(&value), kTool);
    return value;
}

int CTTool::ToolType() const {
    std::int16_t type = 0;
    check_hresult(tool().get_ToolType(&type), kTool);
    return type;
}

int CTTool::ToolReference() const {
    std::int32_t reference = 0;
    check_hresult(tool().get_ToolReference(&reference), kTool);
    return reference;
}

std::string CTTool::Name() const {
    std::string name;
    check_hresult(tool().get_Name(&name), kTool);
    return name;
}

std::string CTTool::Description(bool convertToMetric) const {
    std::string text;
    check_hresult(tool().get_Description(convertToMetric ? 1 : 0, &text), kTool);
    return text;
}

// The corners are narrowed to 16 bits for the server, so they must lie within -32768 to 32767.
void CTTool::DrawTool(std::int32_t window, int left, int top, int right, int bottom, double scale) const {
    check_hresult(tool().DrawTool(window, static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                                  static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom), scale),
                  kTool);
}

// The curve belongs to the caller, who must give it back with FreeToolPolyline.
std::int32_t CTTool::CreateToolPolyline(bool aboveAxis) const {
    std::int32_t curve = 0;
    check_hresult(tool().CreateToolPolyline(aboveAxis ? 1 : 0, &curve), kTool);
    return curve;
}

void CTTool::FreeToolPolyline(std::int32_t curve) const { check_hresult(tool().FreeToolPolyline(curve), kTool); }

std::vector<double> CTTool::CreateToolPoints() const {
    std::int32_t id = 0, count = 0;
    check_hresult(tool().CreateToolPoints(&id, &count), kTool);
    // The points behind the id are read through the server's own entry point.
    using PointsOf = const double* (*)(std::int32_t, std::int32_t*);
    std::vector<double> points;
    // If the server is not registered, cannot be loaded or lacks the entry point, the result is
    // empty, but the id is still freed below.
    if (const auto registration = class_registry().find(Guid::from(turnkit::kClsidTTool))) {
        const platform::DynamicLibrary server = platform::DynamicLibrary::load(registration->library);
        if (const auto pointsOf = server ? server.find_symbol<PointsOf>("TurnkitPoints") : nullptr) {
            std::int32_t n = 0;
            // Each point is two doubles, so n = 3 copies 6 values. The copy has to be made before
            // FreeToolPoints gives the server's memory back.
            if (const double* xy = pointsOf(id, &n); xy && n > 0) points.assign(xy, xy + 2 * n);
        }
    }
    check_hresult(tool().FreeToolPoints(id), kTool);
    return points;
}

// A server that cannot be created leaves the holder empty without throwing.
CTToolLibrary::CTToolLibrary() {
    if (failed(create_instance(Guid::from(turnkit::kClsidTToolLibrary), &library_))) library_.reset();
}

turnkit::ITToolLibrary& CTToolLibrary::library() const {
    if (!library_) throw ComError(E_POINTER, kLibrary);
    return *library_;
}

int CTToolLibrary::LibrarySize() const {
    std::int16_t size = 0;
    check_hresult(library().get_LibrarySize(&size), kLibrary);
    return size;
}

// A failing call throws, but a success without a usable tool object returns an empty CTTool, whose
// accessors then throw E_POINTER. The number must fit 16 bits.
CTTool CTToolLibrary::GetTool(int number) const {
    std::shared_ptr<IDispatch> object;
    check_hresult(library().GetTool(static_cast<std::int16_t>(number), &object), kLibrary);
    CTTool tool;
    tool.Attach(object);
    return tool;
}

// Has three outcomes: true for S_OK, false for another success code such as S_FALSE, and an
// exception for a failure.
bool CTToolLibrary::ReadLibrary(const std::string& path) {
    const HRESULT hr = library().ReadLibrary(path);
    check_hresult(hr, kLibrary);
    return hr == S_OK;
}

bool CTToolLibrary::WriteLibrary(const std::string& path) {
    const HRESULT hr = library().WriteLibrary(path);
    check_hresult(hr, kLibrary);
    return hr == S_OK;
}

bool CTToolLibrary::Dirty() const {
    std::int32_t dirty = 0;
    check_hresult(library().get_Dirty(&dirty), kLibrary);
    return dirty != 0;
}

void CTToolLibrary::HelpFileName(const std::string& path) { check_hresult(library().put_HelpFileName(path), kLibrary); }

// Units and the station limit are given to the server before SetupEx, which has no parameters for
// them. If the server succeeds without writing a selection, the caller gets -999 back.
int CTToolLibrary::SetupAtPosition(int initialTool, std::int32_t window, bool unitsInch, int maxStations, double posZ,
                                   double posX) {
    turnkit::ITToolLibrary& lib = library();
    check_hresult(lib.put_UnitsInch(unitsInch ? 1 : 0), kLibrary);
    check_hresult(lib.put_MaxStations(maxStations), kLibrary);
    std::int16_t selected = -999;
    check_hresult(lib.SetupEx(static_cast<std::int16_t>(initialTool), window, posZ, posX, &selected), kLibrary);
    return selected;
}

}  // namespace lathe
