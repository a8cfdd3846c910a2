#pragma once
// Numbers of the private window messages the control program's windows
// exchange, and the few standard notifications its controls report.

namespace ui {

// Main frame.
inline constexpr unsigned UWM_SAVE_LAYOUT = 1224;
inline constexpr unsigned UWM_SET_STATUS_TEXT = 1230;
inline constexpr unsigned UWM_IDLE_REFRESH = 1233;
inline constexpr unsigned UWM_REFRESH_FRAME = 1235;
inline constexpr unsigned UWM_PLACE_BAR = 1236;
inline constexpr unsigned UWM_LOAD_SAVE_SETTINGS = 1237;  // wParam 0 load, 1 save
inline constexpr unsigned UWM_RUN_STATUS = 1238;
inline constexpr unsigned UWM_RUN_PAUSE = 1239;
inline constexpr unsigned UWM_RUN_FINISHED = 1240;
inline constexpr unsigned UWM_RUN_QUERY = 1241;
inline constexpr unsigned UWM_RUN_CHAIN = 1242;
inline constexpr unsigned UWM_POSITIONS_TEXT = 1244;
inline constexpr unsigned UWM_BAR_VISIBILITY = 1271;  // wParam 1 shown, 0 hidden
inline constexpr unsigned UWM_CALL_IN_UI_THREAD = 1272;
inline constexpr unsigned UWM_PREFERENCES_CHANGED = 13556;

// Panels.
inline constexpr unsigned UWM_BUTTON_PRESSED = 1231;  // wParam control id, lParam 1 pressed / 0 released
inline constexpr unsigned UWM_JOG_LEAVE = 1232;
inline constexpr unsigned UWM_EMUL_STATUS_TEXT = 1245;
inline constexpr unsigned UWM_ERROR_WND_CLOSED = 1343;
inline constexpr unsigned UWM_JOG_POLL = 5684;
inline constexpr unsigned UWM_JOG_KEY = 5685;

// A command from a control: wParam = make_wparam(control id, notification),
// the source is the control.
inline constexpr unsigned WM_COMMAND = 0x0111;
inline constexpr unsigned BN_CLICKED = 0;
inline constexpr unsigned EN_KILLFOCUS = 0x0200;
inline constexpr unsigned EN_CHANGE = 0x0300;

// A colour well's choice: wParam the control id, lParam the colour 0x00BBGGRR.
inline constexpr unsigned UWM_COLOUR_CHOSEN = 1125;

}  // namespace ui
