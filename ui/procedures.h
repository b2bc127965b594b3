// The event procedures behind the main window's controls.
#pragma once

#include "ui/program.h"

namespace qvn {

// A check run of the dropped folder: listing, serial numbers, gaps, and the report.
void start_on(Program& p);
// Takes the first dropped item's full path as the folder to check.
void edit1_dropfiles(Program& p, const Drop* drop);
// The leading and trailing rules need no positions.
void radio1_on(Program& p);
void radio3_on(Program& p);

}  // namespace qvn
