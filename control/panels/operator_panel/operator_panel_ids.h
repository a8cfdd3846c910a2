#pragma once
// Numbers of the operator panel: its controls, pictures, texts and the main
// window's commands it gives.

namespace operator_panel {

enum PanelTemplate : int { kPanelTemplate = 175, kPanelExTemplate = 230 };

enum PanelControl : int {
    IDC_ESTOP = 1027,
    IDC_CYCLE_START = 1051,
    IDC_FEED_HOLD = 1052,
    IDC_OPT_SKIP = 1053,
    IDC_OPT_STOP = 1054,
    IDC_SING_STEP = 1055,
    IDC_DRY_RUN = 1056,  // hidden
    IDC_PAUSE = 1057,    // hidden, extended panel only
    // The feed override knob, its edit and step buttons.
    IDC_FRO = 1085,
    IDC_FRO_EDIT = 1081,
    IDC_FRO_UP = 1077,
    IDC_FRO_DOWN = 1061,
    // The spindle override knob, its edit and step buttons.
    IDC_SSO = 1087,
    IDC_SSO_EDIT = 1086,
    IDC_SSO_UP = 1084,
    IDC_SSO_DOWN = 1083,
    // Group captions of the extended panel.
    IDC_CAPTION_RUN = 1668,
    IDC_CAPTION_SETTINGS = 1669,
    IDC_CAPTION_FEED = 1670,
    IDC_CAPTION_SPINDLE = 1671,
    // "%" and the scale labels of the extended panel, carried by its picture.
    IDC_FEED_PERCENT = 1805,
    IDC_SPINDLE_PERCENT = 1806,
    IDC_FEED_MIDDLE = 1807,
    IDC_SPINDLE_MIDDLE = 1808,
    IDC_FEED_LOW = 1809,
    IDC_FEED_HIGH = 1810,
    IDC_SPINDLE_LOW = 1811,
    IDC_SPINDLE_HIGH = 1812,
};

inline constexpr int kFeedMinimum = 0, kFeedMaximum = 200;
inline constexpr int kSpindleMinimum = 50, kSpindleMaximum = 150;
inline constexpr int kKnobBitmap = 162;
inline constexpr int kBackground = 260, kBackgroundEx = 805;

// Pictures of one panel button: normal, pressed, lit (0: none).
struct ButtonPictures {
    int id;
    int normal, down, lit;
};

inline constexpr ButtonPictures kButtons[] = {
    {IDC_OPT_SKIP, 242, 243, 244}, {IDC_OPT_STOP, 239, 240, 241},    {IDC_SING_STEP, 245, 246, 247},
    {IDC_ESTOP, 237, 238, 0},      {IDC_CYCLE_START, 231, 232, 233}, {IDC_FEED_HOLD, 234, 235, 236},
};
inline constexpr ButtonPictures kButtonsEx[] = {
    {IDC_CYCLE_START, 832, 833, 834}, {IDC_PAUSE, 835, 836, 837},    {IDC_FEED_HOLD, 838, 839, 840},
    {IDC_ESTOP, 841, 842, 0},         {IDC_OPT_STOP, 843, 844, 845}, {IDC_OPT_SKIP, 846, 847, 848},
    {IDC_SING_STEP, 849, 850, 851},
};

enum PanelString : unsigned {
    IDS_OPERATOR_PANEL = 2173,       // "Operator Panel" (the bar's caption)
    IDS_OPERATOR_PANEL_TIP = 32864,  // the panel's own prompt and tip
};

// The main window's commands the panel gives.
enum PanelCommand : unsigned {
    CMD_RUN = 32773,
    CMD_VERIFY = 32774,
    CMD_PAUSE = 32775,
    CMD_STOP = 32776,
    CMD_FEEDHOLD = 32792,
};

inline constexpr int kPanelBarId = 59404;
// The language-file sections of the panel and of its context menu.
inline constexpr const char* kPanelSection = "DlgOperatorPanel";
inline constexpr const char* kMenuSection = "OperatorMenu";

// Adds the panel's texts that the string table does not have yet.
void register_operator_panel_strings();

}  // namespace operator_panel
