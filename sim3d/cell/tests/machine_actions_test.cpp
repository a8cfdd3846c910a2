#include "sim3d/cell/tests/cell_fixture.h"
