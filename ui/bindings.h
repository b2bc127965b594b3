// Which user actions run which event procedure. An action without one is never queued.
#pragma once

#include <optional>
#include <string_view>

namespace qvn {

enum class Procedure { start_on, end_on, edit1_dropfiles, radio1_on, radio3_on, copy_image };

// The procedure the window definition binds to the control's event; failing that, the one
// named after the control and the event ("EDIT1" "DROPFILES" gives EDIT1_DROPFILES).
std::optional<Procedure> procedure_for(std::string_view window, std::string_view control,
                                       std::string_view event);

}  // namespace qvn
