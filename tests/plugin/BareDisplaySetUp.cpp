// The editor tests build real components; a bare virtual display needs the window-manager atoms.
#include "tests/common/BareDisplay.h"

extern "C" void vantTestProcessSetUp() { vant::test::prepareBareDisplay(); }
