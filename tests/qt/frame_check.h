// Pixel checks on a picture of a window's client area, for the in-process tests and the
// screenshot tool; depends on Qt's image type and the window definitions only.
#pragma once

#include <QImage>
#include <string>

#include "platform/window_def.h"

namespace qvn::test {

// The first pixel at which a label's text reaches the last column of its box (it is cut there,
// or runs beyond), or a group box's left or right edge is broken (a pixel that differs from the
// rest of its column); told for a failure message, empty when there is none.
std::string drawn_over(const QImage& client, const WindowDef& window);

}  // namespace qvn::test
