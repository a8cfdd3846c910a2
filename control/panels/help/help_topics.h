#pragma once
// Which help topic a dialog's topic number stands for on a machine model.

#include <string_view>

// The help topic id of `topic` on `model` (names compared without case):
// on the models with context help 1..16 give 1001..1016, 17 gives 9001,
// 18 gives 2001, 19 gives 2002; 0 when the model's help does not define the
// topic; -1 when the model has no context help at all.
int help_topic_id(std::string_view model, int topic);

// The standard mapping of the models with context help (1..16, 17, 18, 19).
int standard_help_topic_id(int topic);
