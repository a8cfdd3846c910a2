/*
 * Turns the ITTool calls into reads and writes of one ToolRecord and leaves profile text,
 * outlines, points and pictures to free functions. A tool is defined in steps: DefineTool resets
 * the record and sets the general fields, then a shape call adds the dimensions. Sections go
 * through the current profile file, so a ProfileSwap in force decides which file is meant. Curves
 * and points leave as ids of the handle table and are given back by the matching Free call.
 * Pictures and points use one shared view, so the last picture affects the points created next.
 */
#include "Turnkit/server/tool_obj.h"

#include "Turnkit/drawing/picture_painting.h"
#include "Turnkit/server/draw_module.h"
#include "Turnkit/server/handle_table.h"
#include "Turnkit/server/module_settings.h"
#include "Turnkit/tools/outline.h"
#include "Turnkit/tools/tool_file.h"
#include "Turnkit/tools/tool_points.h"

namespace turnkit {

using platform::com::E_INVALIDARG;
using platform::com::E_POINTER;
using platform::com::S_FALSE;
using platform::com::S_OK;

namespace {

// The colour every tool reports: red 0, green 128, blue 128.
constexpr std::uint32_t kToolColour = 0x00808000;

// The picture of `tool` for the rectangle whose right and bottom edges are outside it.
ToolPicture picture_for(const ToolRecord& tool, std::int16_t left, std::int16_t top, std::int16_t right,
                        std::int16_t bottom, double scale) {
    // The differences are taken as int, so even -30000 to 30000 gives 60000 without overflow. The
    // view passed here is the shared one that CreateToolPoints reads, so making a picture can
    // change later points, also those of another tool.
    return make_tool_picture(tool, right - left, bottom - top, scale, shared_tool_view());
}

}  // namespace

CTTool* CTTool::from(const std::shared_ptr<IDispatch>& object) {
    // The result is a plain pointer that owns nothing: the caller must keep `object` alive while
    // using it. Null comes back both for an object without ITTool and for an ITTool of another
    // class.
    const auto tool = platform::com::query<ITTool>(object);
    return dynamic_cast<CTTool*>(tool.get());
}

HRESULT CTTool::get_Name(std::string* name) {
    *name = tool_.name;
    return S_OK;
}

HRESULT CTTool::ReadFromSection(const std::string& section) {
    read_tool_section(tool_, section, current_profile_file());
    return S_OK;
}

HRESULT CTTool::WriteToSection(const std::string& section) {
    // The edits are collected first and written as one batch. An undefined tool is written too;
    // S_FALSE only tells the caller that the section now describes no defined tool.
    std::vector<platform::ProfileEdit> edits;
    add_tool_edits(tool_, section, edits);
    platform::write_private_profile_batch(edits, current_profile_file());
    return tool_.defined() ? S_OK : S_FALSE;
}

HRESULT CTTool::UndefineTool() {
    undefine_tool(tool_);
    return S_OK;
}

HRESULT CTTool::get_Valid(std::int32_t* valid) {
    *valid = tool_.defined() ? 1 : 0;
    return S_OK;
}

HRESULT CTTool::get_ToolNumber(std::int32_t* number) {
    *number = tool_.number;
    return S_OK;
}

HRESULT CTTool::put_ToolNumber(std::int32_t number) {
    tool_.number = number;
    return S_OK;
}

HRESULT CTTool::get_Description(std::int32_t convert_to_metric, std::string* text) {
    // An unknown type has no description: the caller gets an empty text.
    *text = tool_description(tool_, convert_to_metric != 0).value_or(std::string());
    return S_OK;
}

HRESULT CTTool::get_Foreign(std::int32_t* foreign) {
    *foreign = tool_.foreign;
    return S_OK;
}

HRESULT CTTool::put_Foreign(std::int32_t foreign) {
    tool_.foreign = foreign;
    return S_OK;
}

HRESULT CTTool::DefineTool(std::int16_t type, const std::string& material, const std::string& description,
                           std::int16_t station, std::int16_t reference_mode, std::int16_t orientation,
                           std::int32_t cut_right_to_left) {
    // The reset has to come first, as it would otherwise wipe the fields set below. For the same
    // reason the shape call with radius and angles belongs after DefineTool, not before it.
    undefine_tool(tool_);
    tool_.type = type;
    tool_.material = material;
    // The description is kept as the name and read back by get_Name; get_Description builds its
    // own text from the record.
    tool_.name = description;
    tool_.station = station;
    tool_.reference = reference_mode;
    tool_.orientation = orientation;
    tool_.cut_right_to_left = cut_right_to_left;
    return S_OK;
}

HRESULT CTTool::DefineDiamond(double radius, double angle) {
    // Only the two fields a diamond uses are set; angle2 keeps what the reset in DefineTool left.
    tool_.radius = radius;
    tool_.angle1 = angle;
    return S_OK;
}

HRESULT CTTool::DefineTriangle(double radius, double angle1, double angle2) {
    tool_.radius = radius;
    tool_.angle1 = angle1;
    tool_.angle2 = angle2;
    return S_OK;
}

HRESULT CTTool::DefineButton(double radius) {
    tool_.radius = radius;
    return S_OK;
}

HRESULT CTTool::DefineGroove(double radius, double width) {
    tool_.radius = radius;
    // The width is kept in angle2, so after DefineGroove(0.01, 0.125) both get_Width and
    // get_Angle2 return 0.125.
    tool_.angle2 = width;
    return S_OK;
}

HRESULT CTTool::DefineThread(double width) {
    // Same field as the groove's width; the radius is left untouched.
    tool_.angle2 = width;
    return S_OK;
}

HRESULT CTTool::DefineTrace() {
    tool_.radius = 0.0;
    return S_OK;
}

HRESULT CTTool::CopyTool(const std::shared_ptr<IDispatch>& other) {
    const CTTool* source = from(other);
    if (!source) return S_FALSE;
    // The copy is made before the reset because `other` may be this very tool, whose record the
    // reset would clear before it was read.
    const ToolRecord copy = source->tool_;
    undefine_tool(tool_);
    // Read after the reset on purpose: these are the depths undefine_tool leaves in this tool, and
    // they replace the source's two values once the whole record has been copied over.
    const double reset_l = tool_.reset_l_depth, reset_r = tool_.reset_r_depth;
    tool_ = copy;
    tool_.reset_l_depth = reset_l;
    tool_.reset_r_depth = reset_r;
    return S_OK;
}

HRESULT CTTool::IsEquivalent(const std::shared_ptr<IDispatch>& other) {
    const CTTool* b = from(other);
    // An object that is not one of this server's tools counts as different, answered with S_FALSE
    // and not with an error code.
    return b && tools_equivalent(tool_, b->tool_) ? S_OK : S_FALSE;
}

HRESULT CTTool::IsIdentical(const std::shared_ptr<IDispatch>& other) {
    const CTTool* b = from(other);
    return b && tools_identical(tool_, b->tool_) ? S_OK : S_FALSE;
}

HRESULT CTTool::get_MaterialType(std::string* material) {
    *material = tool_.material;
    return S_OK;
}

HRESULT CTTool::get_OffsetZ(double* value) {
    *value = tool_.offset_z;
    return S_OK;
}

HRESULT CTTool::put_OffsetZ(double value) {
    tool_.offset_z = value;
    return S_OK;
}

HRESULT CTTool::get_OffsetX(double* value) {
    *value = tool_.offset_x;
    return S_OK;
}

HRESULT CTTool::put_OffsetX(double value) {
    tool_.offset_x = value;
    return S_OK;
}

HRESULT CTTool::get_Station(std::int16_t* station) {
    *station = static_cast<std::int16_t>(tool_.station);
    return S_OK;
}

HRESULT CTTool::put_Station(std::int16_t station) {
    tool_.station = station;
    return S_OK;
}

HRESULT CTTool::CreateToolPolyline(std::int16_t above_axis, std::int32_t* curve) {
    *curve = handles().add_curve(create_tool_outline(tool_, above_axis != 0));
    return S_OK;
}

HRESULT CTTool::FreeToolPolyline(std::int32_t curve) { return handles().free_curve(curve) ? S_OK : E_INVALIDARG; }

HRESULT CTTool::CreateToolPoints(std::int32_t* points, std::int32_t* count) {
    // The points follow the view left by the last picture. The size is taken before the list is
    // moved into the table, since a moved list can no longer be counted on for it.
    std::vector<Vec2> list = create_tool_points(tool_, shared_tool_view());
    *count = static_cast<std::int32_t>(list.size());
    *points = list.empty() ? 0 : handles().add_points(std::move(list));
    // The table can also answer 0 for a list that was not empty; the count then drops to 0 so that
    // it never promises points without an id.
    if (*points == 0) *count = 0;
    return S_OK;
}

HRESULT CTTool::FreeToolPoints(std::int32_t points) { return handles().free_points(points) ? S_OK : E_INVALIDARG; }

HRESULT CTTool::get_ToolReference(std::int32_t* reference) {
    *reference = tool_.reference;
    return S_OK;
}

HRESULT CTTool::put_ToolReference(std::int32_t reference) {
    tool_.reference = reference;
    return S_OK;
}

HRESULT CTTool::get_Radius(double* value) {
    *value = tool_.radius;
    return S_OK;
}

HRESULT CTTool::get_Angle1(double* value) {
    *value = tool_.angle1;
    return S_OK;
}

HRESULT CTTool::get_Angle2(double* value) {
    *value = tool_.angle2;
    return S_OK;
}

// Reads angle2, where DefineGroove and DefineThread put the width; for a triangle this is its
// second angle.
HRESULT CTTool::get_Width(double* value) {
    *value = tool_.angle2;
    return S_OK;
}

HRESULT CTTool::get_LDepth(double* value) {
    *value = tool_.l_depth;
    return S_OK;
}

HRESULT CTTool::get_RDepth(double* value) {
    *value = tool_.r_depth;
    return S_OK;
}

HRESULT CTTool::get_ToolType(std::int16_t* type) {
    *type = static_cast<std::int16_t>(tool_.type);
    return S_OK;
}

HRESULT CTTool::get_Orientation(std::int16_t* orientation) {
    *orientation = static_cast<std::int16_t>(tool_.orientation);
    return S_OK;
}

HRESULT CTTool::get_CutRightToLeft(std::int32_t* flag) {
    *flag = tool_.cut_right_to_left;
    return S_OK;
}

HRESULT CTTool::get_Color(std::uint32_t* colour) {
    *colour = kToolColour;
    return S_OK;
}

// Accepted without being stored, as the colour is the same constant for every tool.
HRESULT CTTool::put_Color(std::uint32_t) { return S_OK; }

HRESULT CTTool::get_MountedBackside(std::int32_t* flag) {
    *flag = tool_.backside;
    return S_OK;
}

HRESULT CTTool::get_DefineAsString(std::string* text) {
    *text = tool_to_string(tool_);
    return S_OK;
}

HRESULT CTTool::put_DefineAsString(const std::string& text) {
    tool_from_string(tool_, text);
    return S_OK;
}

HRESULT CTTool::DrawTool(std::int32_t window, std::int16_t left, std::int16_t top, std::int16_t right,
                         std::int16_t bottom, double scale) {
    // The lookup names the kind, so the id of a painter is not taken for an image.
    void* image = handles().target(window, HandleKind::Image);
    // This test must stay ahead of picture_for: making the picture works on the shared view, and a
    // refused call has to leave later points unchanged.
    if (!target_is_paintable(image, PaintTarget::Image)) return E_INVALIDARG;
    const ToolPicture picture = picture_for(tool_, left, top, right, bottom, scale);
    return paint_tool_picture(image, PaintTarget::Image, left, top, picture) ? S_OK : E_INVALIDARG;
}

HRESULT CTTool::DrawToolDC(std::int32_t context, std::int16_t left, std::int16_t top, std::int16_t right,
                           std::int16_t bottom, double scale) {
    // The same order as in DrawTool, for a painter: the target is tested before the shared view is
    // touched. A released id is refused here as well.
    void* painter = handles().target(context, HandleKind::Painter);
    if (!target_is_paintable(painter, PaintTarget::Painter)) return E_INVALIDARG;
    const ToolPicture picture = picture_for(tool_, left, top, right, bottom, scale);
    // The left and top edges place the picture on the target; the picture itself knows only its
    // width and height.
    return paint_tool_picture(painter, PaintTarget::Painter, left, top, picture) ? S_OK : E_INVALIDARG;
}

}  // namespace turnkit
