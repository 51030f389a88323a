#pragma once

// When a test that needs the display may skip for want of one.

#include <cstdlib>
#include <string_view>

namespace vexa::test {

// Whether the tests run under continuous integration: CI set, as CI services
// set it, to anything but "false" or "0".
inline bool underCI() {
    const char* value = std::getenv("CI");
    std::string_view ci = value ? value : "";
    return !ci.empty() && ci != "false" && ci != "0";
}

// A test that draws skips only where no display is named, and never under
// CI: there a run without a display would pass having drawn nothing. Where
// it does not skip, a window that cannot be had fails it.
inline bool skipsWithoutDisplay() { return !std::getenv("DISPLAY") && !underCI(); }

} // namespace vexa::test
