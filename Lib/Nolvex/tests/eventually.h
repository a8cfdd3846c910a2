#pragma once
#include "platform/testing/eventually.h"

namespace nolvex::test {

using platform::testing::eventually;

}  // namespace nolvex::test
