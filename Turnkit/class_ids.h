/*
 * Holds compile-time strings that identify a COM server: its library name, its type library
 * identifier, and a class and an interface identifier for each of three types. The identifiers are
 * brace-wrapped text, so a caller needing a binary GUID has to convert them.
 */
#pragma once
// Identity of the lathe tool library server and its classes, as published.

#include <string_view>

namespace turnkit {

inline constexpr std::string_view kLibrary = "Turnkit.dll";
inline constexpr std::string_view kTypeLibraryId = "{AABB4267-D68A-11D0-A572-0000C0DB62DA}";

inline constexpr std::string_view kClsidTTool = "{AABB4275-D68A-11D0-A572-0000C0DB62DA}";
inline constexpr std::string_view kClsidTToolLibrary = "{AABB4277-D68A-11D0-A572-0000C0DB62DA}";
inline constexpr std::string_view kClsidTToolMaterial = "{AABBE8E3-D9F8-11D0-A575-0000C0DB62DA}";

inline constexpr std::string_view kIidITTool = "{AABB4274-D68A-11D0-A572-0000C0DB62DA}";
inline constexpr std::string_view kIidITToolLibrary = "{AABB4276-D68A-11D0-A572-0000C0DB62DA}";
inline constexpr std::string_view kIidITToolMaterial = "{AABBE8E2-D9F8-11D0-A575-0000C0DB62DA}";

}  // namespace turnkit
