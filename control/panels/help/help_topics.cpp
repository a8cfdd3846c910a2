/*
 * Turns a dialog's topic number into a help topic id by one fixed mapping that the listed models
 * share, once the model name is found without regard to case.
 */
#include "control/panels/help/help_topics.h"

#include <array>

#include "platform/files/files.h"

namespace {

constexpr std::array<std::string_view, 6> kModelsWithContextHelp = {"PELLION", "SVDR",   "Vemmo",
                                                                    "ORVALO",  "Vettra", "Ostrel"};
// A model whose help file has no context topics.
constexpr std::string_view kModelWithoutTopics = "PELLWICK";

int topic_of_number(int topic) {
    // Topic 5 gives 1005; zero and negative numbers fall through to the default.
    if (topic >= 1 && topic <= 16) return 1000 + topic;
    switch (topic) {
    case 17: return 9001;
    case 18: return 2001;
    case 19: return 2002;
    default: return 0;
    }
}

}  // namespace

int help_topic_id(std::string_view model, int topic) {
    for (std::string_view known : kModelsWithContextHelp) {
        if (platform::equals_nocase(model, known)) return topic_of_number(topic);
    }
    // The 0 keeps this model apart from unknown names, which end at -1.
    if (platform::equals_nocase(model, kModelWithoutTopics)) return 0;
    return -1;
}

int standard_help_topic_id(int topic) { return topic_of_number(topic); }
