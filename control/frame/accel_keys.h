#pragma once
// The file's accelerators as the platform's key sequences.

#include <QKeySequence>

#include "control/frame/accel_file.h"

// The key sequence of an entry; empty when the key has no counterpart here.
QKeySequence accel_key_sequence(const AccelEntry& entry);
