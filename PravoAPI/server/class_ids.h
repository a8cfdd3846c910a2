#pragma once
// Identity of the stepper API server, as published.

#include <string_view>

namespace pravo {

inline constexpr std::string_view kLibrary = "PravoAPI.dll";
inline constexpr std::string_view kLibId = "{144D23AD-D944-4260-886E-6293E4584AF4}";
inline constexpr std::string_view kAppId = kLibId;  // the type library's id doubles as the AppID
inline constexpr std::string_view kClsidPravo = "{5910E37F-F12E-4BE9-A9CB-01ABA17F2EDD}";
inline constexpr std::string_view kIidPravo = "{1A42389F-1B92-4CB0-B981-B4F4EA9F0E30}";
inline constexpr std::string_view kIidPravoEvents = "{22EF8D82-A154-4973-8378-F9AD9C546A54}";
inline constexpr std::string_view kProgIdPravo = "PravoAPI.Pravo.2";
inline constexpr std::string_view kProgIdPravoCurrent = "PravoAPI.Pravo";

}  // namespace pravo
