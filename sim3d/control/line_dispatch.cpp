/*
 * Supplies the dispatch members for labels, origins, environment display, object cuts, conveyor
 * creation and the 2D display of connections. Each handler reads its loosely typed arguments,
 * makes the control's render window current and then calls an engine function that works on that
 * window. A shared wrapper turns the handler's outcome into an HRESULT and a 16-bit answer.
 * Records and item lists may arrive as an address or as text, and the helpers at the top accept
 * both forms. Engine calls depend on the window having been made current just before, so that step
 * must stay in front of them.
 */
#include "sim3d/control/line_dispatch.h"

#include <cstring>
#include <sstream>

#include "sim3d/control/ko3dsim_ctrl.h"
#include "sim3d/control/render_views.h"
#include "sim3d/conveyors/connections.h"
#include "sim3d/conveyors/conveyor_placing.h"
#include "sim3d/conveyors/conveyor_text.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/overlays/cutaway.h"
#include "sim3d/overlays/envelope.h"
#include "sim3d/overlays/overlay_services.h"

namespace ko3d {
namespace {

using namespace platform::com;
using I = IKo3DSim;
using Args = std::span<const Variant>;

// The result serves as a yes-or-no test in the handlers, but the call also switches the engine to
// this control's window. Dropping it as a mere null check would let the engine work on another
// control's window.
SimWindowContext* window_of(I& control) {
    auto* ctrl = dynamic_cast<CKo3DSimCtrl*>(&control);
    return ctrl ? ctrl->MakeWindowCurrent() : nullptr;
}

// Requires exactly as many arguments as there are outputs, then converts them from left to right
// and stops at the first failure. Outputs before the failing one have already been written, so
// callers must not use them after false.
template <class... T>
bool read_args(Args args, T&... out) {
    if (args.size() != sizeof...(T)) return false;
    std::size_t i = 0;
    return (succeeded(args[i++].to(out)) && ...);
}

// An empty or unconvertible value gives 0, the key of the main view, so naming no view is not an
// error. The value is read as 64 bits so that a full window handle fits.
WindowId view_key_of(const Variant& value) {
    std::int64_t key = 0;
    if (value.deref().is_empty() || failed(value.to(key))) return 0;
    return static_cast<WindowId>(key);
}

CameraView* view_named(SimWindowContext& context, const Variant& value) {
    return FindViewByWindow(context, view_key_of(value));
}

// Text is turned away before the conversion, so a string is never taken for an address. A null
// address gives the same answer as a failed conversion, and callers then go on to try the text
// form.
void* record_address(const Variant& value) {
    void* address = nullptr;
    if (value.deref().get_if<std::string>() != nullptr || failed(value.to(address))) return nullptr;
    return address;
}

// Connection items a host hands over: their address, or "id:station:color"
// words separated by commas (colour in decimal or 0x hex).
bool items_of(const Variant& value, int count, std::vector<ConnectionItem>& items) {
    // The address form copies exactly `count` items, or none for a negative count. The length of
    // the caller's array cannot be checked, so it must hold at least that many.
    if (void* address = record_address(value)) {
        const auto* first = static_cast<const ConnectionItem*>(address);
        items.assign(first, first + (count > 0 ? count : 0));
        return true;
    }
    std::string text;
    if (failed(value.to(text))) return false;
    std::stringstream in(text);
    for (std::string word; std::getline(in, word, ',');) {
        ConnectionItem item;
        char* end = nullptr;
        item.intId = static_cast<std::int32_t>(std::strtol(word.c_str(), &end, 10));
        // `end` stops at the first character that is not part of the number, which must be the
        // separator. An empty word between two commas fails here, while a comma at the very end
        // adds no word.
        if (*end != ':') return false;
        item.station = static_cast<std::int32_t>(std::strtol(end + 1, &end, 10));
        if (*end != ':') return false;
        // Base 0 lets the prefix choose between decimal and hex, so "255" and "0xFF" give the same
        // colour. The unsigned read takes colours with the top bit set: 0xFF000000 is stored as
        // -16777216, with the same bits.
        item.color = static_cast<std::int32_t>(std::strtoul(end + 1, &end, 0));
        if (*end != '\0') return false;
        items.push_back(item);
    }
    // Text must hold at least `count` items, and more are accepted: "3:1:255,4:2:0xFF" passes for
    // a count of 2 and fails for 3. A negative count accepts any number.
    return count < 0 || static_cast<int>(items.size()) >= count;
}

// A handler reports unusable arguments by clearing `ok`, and that alone becomes
// DISP_E_TYPEMISMATCH. A missing window or view is not an error to the caller: the call succeeds
// with the answer 0. The handler runs even when the caller wants no result.
DispatchMember<I> line_member(DispId id, const char* name, std::function<std::int16_t(I&, Args, bool&)> body) {
    return custom_member<I>(id, name, kMethod, [body](I& control, Args args, Variant* result) -> HRESULT {
        bool ok = true;
        const std::int16_t answer = body(control, args, ok);
        if (!ok) return DISP_E_TYPEMISMATCH;
        if (result) *result = Variant(answer);
        return S_OK;
    });
}

// Here a wrong argument count or a missing window answers 0 without clearing `ok`. An address is
// used directly as the record; anything else is read as text and parsed into one.
std::int16_t create_conveyor(I& control, Args args, bool& ok) {
    if (args.size() != 1 || !window_of(control)) return 0;
    if (void* address = record_address(args[0])) return static_cast<std::int16_t>(
        SimCreateCnvOnNextClick(*static_cast<const ConveyerRecord*>(address)));
    std::string text, error;
    ConveyerDefinition definition;
    // The comma expression clears `ok` first and then returns 0; the other handlers leave by the
    // same form.
    if (failed(args[0].to(text))) return ok = false, 0;
    if (!ParseConveyerText(text, definition, error)) {
        // Text that converts but does not parse is explained in a message box, and the dispatch
        // call itself still succeeds with 0.
        ShowSimMessage(4, "Cannot read the conveyor: %s", {error});
        return 0;
    }
    return static_cast<std::int16_t>(SimCreateCnvOnNextClick(definition.record));
}

// Sets either the origin or the label mode of one view, as `origin` selects. The value is
// converted before the window is looked up, so a bad value is a type mismatch even without a
// window.
std::int16_t view_label(I& control, Args args, bool& ok, bool origin) {
    Variant key;
    std::int16_t value = 0;
    if (args.size() != 2 || failed(args[1].to(value))) return ok = false, 0;
    SimWindowContext* context = window_of(control);
    CameraView* view = context ? view_named(*context, args[0]) : nullptr;
    if (!view) return 0;
    return origin ? SetViewOrigin(*context, *view, value) : SetViewLabel(*context, *view, value);
}

// The reading counterpart of `view_label`. It has no way to report a mismatch, so a wrong argument
// count answers 0, as an unknown view does.
std::int16_t view_flag(I& control, Args args, bool origin) {
    SimWindowContext* context = window_of(control);
    CameraView* view = context && args.size() == 1 ? view_named(*context, args[0]) : nullptr;
    if (!view) return 0;
    return static_cast<std::int16_t>(origin ? view->originFlag : view->labelMode);
}

}  // namespace

// Binds the dispatch ids to their handlers. The handlers written inline check their arguments
// first and touch the window afterwards, so a malformed call leaves the current window unchanged.
std::vector<DispatchMember<I>> line_members() {
    return {
        line_member(9, "GetLabel", [](I& c, Args a, bool&) { return view_flag(c, a, false); }),
        line_member(11, "SetLabel", [](I& c, Args a, bool& ok) { return view_label(c, a, ok, false); }),
        line_member(13, "SetOrigin", [](I& c, Args a, bool& ok) { return view_label(c, a, ok, true); }),
        line_member(14, "GetOrigin", [](I& c, Args a, bool&) { return view_flag(c, a, true); }),
        line_member(73, "SetLabelAll",
               [](I& c, Args a, bool& ok) -> std::int16_t {
                   std::int16_t mode = 0;
                   if (!read_args(a, mode)) return ok = false, 0;
                   // The conditional makes the window current before the engine function runs,
                   // since that function is given no context of its own.
                   return window_of(c) ? SimSetLabelAll(mode) : 0;
               }),
        line_member(10, "GetEnv",
               [](I& c, Args a, bool& ok) -> std::int16_t {
                   std::int16_t id = 0;
                   // The first argument must be present but is not converted; the engine function
                   // receives 0 in its place.
                   if (a.size() != 2 || failed(a[1].to(id))) return ok = false, 0;
                   return window_of(c) ? SimGetEnv(0, id) : 0;
               }),
        line_member(12, "SetEnv",
               [](I& c, Args a, bool& ok) -> std::int16_t {
                   std::int16_t id = 0, show = 0;
                   // As in GetEnv, the first argument counts towards the three but its value is
                   // not used.
                   if (a.size() != 3 || failed(a[1].to(id)) || failed(a[2].to(show))) return ok = false, 0;
                   return window_of(c) ? SimSetEnv(0, id, show) : 0;
               }),
        line_member(26, "GetObjectShowText",
               [](I& c, Args a, bool& ok) -> std::int16_t {
                   std::int16_t id = 0;
                   if (!read_args(a, id)) return ok = false, 0;
                   return window_of(c) ? SimGetObjectShowText(id) : 0;
               }),
        line_member(27, "SetObjectShowText",
               [](I& c, Args a, bool& ok) -> std::int16_t {
                   std::int16_t id = 0, value = 0;
                   if (!read_args(a, id, value)) return ok = false, 0;
                   return window_of(c) ? SimSetObjectShowText(id, value) : 0;
               }),
        line_member(48, "ShowObjectCut",
               [](I& c, Args a, bool& ok) -> std::int16_t {
                   std::int16_t id = 0, tag = 0, show = 0;
                   if (!read_args(a, id, tag, show)) return ok = false, 0;
                   return window_of(c) ? SimShowObjectCut(id, tag, show) : 0;
               }),
        line_member(38, "CreateCnvOnNextClick", create_conveyor),
        line_member(33, "IsStationCanConnected",
               [](I& c, Args a, bool& ok) -> std::int16_t {
                   std::int16_t robot = 0;
                   std::vector<ConnectionItem> items;
                   // A count of 1 asks for at least one item: an address yields exactly one, while
                   // text may list more, of which the first is used.
                   if (a.size() != 2 || failed(a[0].to(robot)) || !items_of(a[1], 1, items)) return ok = false, 0;
                   return window_of(c) && !items.empty() ? koCONNECT_IsStationCanConnected(robot, items[0]) : 0;
               }),
        line_member(34, "IsObjectCanConnected",
               [](I& c, Args a, bool& ok) -> std::int16_t {
                   std::int16_t robot = 0, object = 0;
                   if (!read_args(a, robot, object)) return ok = false, 0;
                   return window_of(c) ? koCONNECT_IsObjectCanConnected(robot, object) : 0;
               }),
        line_member(35, "Set2DConnectionShow",
               [](I& c, Args a, bool& ok) -> std::int16_t {
                   std::int16_t centre = 0, count = 0;
                   std::vector<ConnectionItem> items;
                   // The order of these tests matters: `count` must be converted before `items_of`
                   // uses it to size the copy or to check the text.
                   if (a.size() != 3 || failed(a[0].to(centre)) || failed(a[1].to(count)) ||
                       !items_of(a[2], count, items))
                       return ok = false, 0;
                   if (!window_of(c)) return 0;
                   // Text may hold more items than were announced, so the smaller number is
                   // passed: a count of 2 with three words hands over the first two. The vector
                   // owns the items, and the pointer is good only while this handler runs.
                   return koCONNECT_Set2DConnectionShow(centre, std::min<int>(count, static_cast<int>(items.size())),
                                                        items.data());
               }),
        line_member(36, "Remove2DConnectionShow",
               [](I& c, Args a, bool& ok) -> std::int16_t {
                   // Takes no arguments, and a call that passes one is a type mismatch rather than
                   // being quietly accepted.
                   if (!a.empty()) return ok = false, 0;
                   return window_of(c) ? koCONNECT_Remove2DConnectionShow() : 0;
               }),
        line_member(43, "Get2DConnectionShow",
               [](I& c, Args a, bool& ok) -> std::int16_t {
                   std::int16_t centre = 0;
                   if (!read_args(a, centre)) return ok = false, 0;
                   return window_of(c) ? koCONNECT_Get2DConnectionShow(centre) : 0;
               }),
    };
}

}  // namespace ko3d
