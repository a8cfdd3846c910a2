#pragma once
// The tool changers' texts of the string table, and showing them.

#include <string>

enum AtcStringId : unsigned {
    IDS_ATC_STATION_EMPTY_INSERT = 2011,
    IDS_ATC_REMOVE_TOOL = 2012,
    IDS_ATC_INSERT_TOOL = 2013,
    IDS_ATC_REF_INSERT_TEXT = 2147,
    IDS_ATC_REF_REMOVE_TEXT = 2148,
    IDS_ATC_SELECT_IN_SPINDLE = 2170,
    IDS_ATC_SPINDLE_NOT_EMPTY = 2171,
    IDS_ATC_PLACE_TOOL = 2194,
    IDS_ATC_NOT_ENABLED = 2212,
    IDS_ATC_EXIT_LOWER = 2215,
    IDS_ATC_VERIFY_CONFIG = 2216,
    IDS_ATC_INSERTED = 2221,
    IDS_ATC_REMOVED = 2222,
    IDS_ATC_NOT_TAUGHT = 2231,
    IDS_WAIT_FAULT_RESET = 2266,
    IDS_ATC_STATION_MUST_BE_DOWN = 8771,
    IDS_ATC_WAIT_SPINDLE = 8774,
    IDS_ATC_CFG_OPEN_FAILED = 8775,
    IDS_ATC_NOT_SAFE_AFTER_RUN = 8784,
    IDS_ATC_LOWER_ALL = 8785,
    IDS_ATC_CFG_INVALID = 8786,
    IDS_ATC_HARDWARE_RESET = 8787,
    IDS_ATC_NOT_RESPONDING = 8788,
    IDS_ATC_WAIT_AIR = 8790,
    IDS_ATC_AIR_RESTORED = 8791,
    IDS_ATC_NEAR_CHANGER = 8798,
    IDS_ATC_XT_NOT_SAFE = 8806,
    IDS_ATC_NO_TOOL_DETECTED = 8809,
    IDS_ATC_TOOL_DETECTED = 8810,
};

// The text of `id` translated through the language file.
std::string atc_text(unsigned id);
// The text as the table holds it (formats are filled before translation
// could change their conversions).
std::string atc_text_raw(unsigned id);
// A message box with the translated text of `id` (OK).
void atc_message(unsigned id);
// The same for a text of the code's own, translated.
void atc_message_text(const std::string& english);
// A Yes/No question with No as default; true for Yes.
bool atc_ask_yes_no(unsigned id);
