/*
 * Holds the configuration server's file name, its type library identifier and the identifiers of
 * its classes and interfaces as compile-time text. Each class identifier has an interface
 * identifier with the same name ending. The values are string views, whose == is case-sensitive,
 * so a comparison has to fold case itself.
 */
#pragma once
// Identity of the configuration server and its classes, as published: the
// text of each identifier is kept with its letter case (it is written so into
// the registration file), and compared without regard to it.

#include <string_view>

namespace mivocfg {

inline constexpr std::string_view kLibrary = "MivoCfg.dll";
inline constexpr std::string_view kTypeLibraryId = "{AABBB14D-2ECA-11D2-B21B-00008608948B}";

// In several pairs the class's first group is the interface's plus one, as 3673 and 3672 here.
// This does not hold for all of them, the INISection pair for one, so an identifier cannot be
// worked out from its partner.
inline constexpr std::string_view kClsidMivoOptionMgr = "{AABB3673-2FF6-11D2-B21D-00008608948B}";
inline constexpr std::string_view kClsidMivoINI = "{AABB8E63-2F35-11D2-B21B-00008608948B}";
inline constexpr std::string_view kClsidMivoOptionObj = "{AABB4186-30B8-11D2-B220-00008608948B}";
inline constexpr std::string_view kClsidMivoNMConfig = "{AABB5104-2C74-4907-96DC-E1CE24ED3391}";
inline constexpr std::string_view kClsidMivoINISection = "{AABB435F-3992-48A2-98E1-D26518784970}";
inline constexpr std::string_view kClsidMivoCustomCOD = "{AABB132B-220E-4A08-B00C-D95869E588E3}";
inline constexpr std::string_view kClsidMivoNMAxis = "{AABB356C-F833-47DC-9D7F-A52F2F85DABF}";
// Differs from kClsidMivoNMConfig in the first group alone, and shares that group with
// kClsidMivoPVAxis; only the whole text tells them apart.
inline constexpr std::string_view kClsidMivoPVConfig = "{AABB5667-2C74-4907-96DC-E1CE24ED3391}";
inline constexpr std::string_view kClsidMivoPVAxis = "{AABB5667-8165-408B-BF2F-79101DE1035C}";
// The lower-case letters in "4b51", and in "43c2" below, belong to the text and must stay.
inline constexpr std::string_view kClsidMivoSCConfig = "{70910EA7-0AC5-4b51-8E12-58667F99B21A}";
inline constexpr std::string_view kClsidMivoSCAxis = "{68A1FC4B-A198-43c2-9185-DF6148C6AEB6}";

inline constexpr std::string_view kIidIMivoOptionMgr = "{AABB3672-2FF6-11D2-B21D-00008608948B}";
inline constexpr std::string_view kIidIMivoINI = "{AABB8E62-2F35-11D2-B21B-00008608948B}";
inline constexpr std::string_view kIidIMivoOptionObj = "{AABB4185-30B8-11D2-B220-00008608948B}";
inline constexpr std::string_view kIidIMivoNMConfig = "{AABB5103-2C74-4907-96DC-E1CE24ED3391}";
inline constexpr std::string_view kIidIMivoINISection = "{AABB6CA1-59E4-46E4-9371-B36EAAAD9E59}";
inline constexpr std::string_view kIidIMivoCustomCOD = "{AABB0EEA-6D1D-4ACC-A366-A4E700891B03}";
// Ends like the two PVAxis identifiers, not like its own class.
inline constexpr std::string_view kIidIMivoNMAxis = "{AABB5836-8165-408B-BF2F-79101DE1035C}";
inline constexpr std::string_view kIidIMivoPVConfig = "{AABB5666-2C74-4907-96DC-E1CE24ED3391}";
inline constexpr std::string_view kIidIMivoPVAxis = "{AABB5666-8165-408B-BF2F-79101DE1035C}";
inline constexpr std::string_view kIidIMivoSCConfig = "{7E205332-A1F6-4CB5-966E-A401D5F9A31E}";
inline constexpr std::string_view kIidIMivoSCAxis = "{5C220705-223B-4B86-B3E0-82219F3A7D3A}";

}  // namespace mivocfg
