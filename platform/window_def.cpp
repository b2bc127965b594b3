/*
 * Calculations over window definitions: looking up controls by name, walking the tab order,
 * gathering radio groups, and working out positions and font sizes. The functions keep no state
 * and ask no window system, so callers pass in what is live, such as the `usable` test.
 * next_tab_stop turns the controls into a list of flags and leaves the walk to next_in_tab_cycle.
 */
#include "platform/window_def.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace qvn {
namespace {

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool same_name(std::string_view a, std::string_view b) {
  // With both ends given, names of different lengths compare unequal, so a prefix does not match.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return upper(x) == upper(y); });
}

Rect centred(const Rect& screen, int width, int height) {
  // Each half is cut separately: a screen from 0 to 1366 and a width of 301 give 683 - 150 = 533.
  // A window larger than the screen starts before its edge.
  const int left = (screen.left + screen.right) / 2 - width / 2;
  const int top = (screen.top + screen.bottom) / 2 - height / 2;
  return Rect{left, top, left + width, top + height};
}

int find_control(const WindowDef& window, std::string_view name) {
  const auto it = std::find_if(window.controls.begin(), window.controls.end(),
                               [&](const ControlDef& c) { return same_name(c.name, name); });
  return it == window.controls.end() ? -1 : static_cast<int>(it - window.controls.begin());
}

int require_control(const WindowDef& window, std::string_view name) {
  const int index = find_control(window, name);
  if (index < 0) {
    throw std::logic_error("no control named " + std::string(name) + " in " +
                           std::string(window.name));
  }
  return index;
}

int next_in_tab_cycle(const std::vector<bool>& can_focus, int current, bool forward) {
  std::vector<int> stops;
  for (std::size_t i = 0; i < can_focus.size(); ++i) {
    if (can_focus[i]) stops.push_back(static_cast<int>(i));
  }
  // With stops 0 and 2, forward goes from -1 to 0, then 2, then -1. A `current` that is no stop,
  // -1 included, enters at the first or last one.
  const auto at = std::find(stops.begin(), stops.end(), current);
  if (stops.empty()) return -1;
  if (at == stops.end()) return forward ? stops.front() : stops.back();
  if (forward) return at + 1 == stops.end() ? -1 : *(at + 1);
  return at == stops.begin() ? -1 : *(at - 1);
}

int next_tab_stop(const WindowDef& window, const std::function<bool(std::size_t)>& usable,
                  int current, bool forward) {
  std::vector<bool> can_focus;
  can_focus.reserve(window.controls.size());
  for (std::size_t i = 0; i < window.controls.size(); ++i)
    can_focus.push_back((window.controls[i].flags & kTabStop) != 0 && usable(i));
  return next_in_tab_cycle(can_focus, current, forward);
}

std::vector<std::size_t> radio_group(const WindowDef& window, std::size_t index) {
  const auto& controls = window.controls;
  // `index` must be that of a real control. Where none before it starts a group, the walk ends at
  // control 0.
  std::size_t first = index;
  while (first > 0 && (controls[first].flags & kGroupStart) == 0) --first;
  std::vector<std::size_t> group;
  for (std::size_t i = first; i < controls.size(); ++i) {
    // The first control's own flag must not end the group it starts.
    if (i > first && (controls[i].flags & kGroupStart) != 0) break;
    if (controls[i].kind == ControlKind::radio_button) group.push_back(i);
  }
  return group;
}

int label_stretch_percent(int text_px, int box_px) {
  if (text_px <= box_px) return 100;
  // A text of 150 in a box of 100 gives 66; rounding down keeps it from running over.
  return std::max(1, box_px * 100 / text_px);
}

int font_height_px(int points, int pixels_high, int millimetres_high) {
  // At 96 pixels to the inch, 9 points are 3.175 mm, which gives 12 pixels.
  const double millimetres = points * 254.0 / 720.0;
  const double px_per_mm =
      millimetres_high > 0 ? static_cast<double>(pixels_high) / millimetres_high : 96.0 / 25.4;
  return static_cast<int>(std::lround(millimetres * px_per_mm));
}

}  // namespace qvn
