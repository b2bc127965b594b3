// Windows described as plain data, for every front end to realise the same way; depends on
// nothing. Texts are UTF-8 source; sizes are pixels, windows by their outer rectangle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qvn {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class Charset { system_default, shift_jis };

struct FontDef {
  std::string_view face_utf8;
  int points = 0;
  Charset charset = Charset::system_default;
};

enum class ControlKind { edit, push_button, radio_button, group_box, label, combo_box };

// Behaviour flags of a control, beyond its kind.
enum ControlFlag : std::uint32_t {
  kTabStop = 1U << 0,
  kGroupStart = 1U << 1,     // begins a group; for radio buttons, the group they clear in
  kReadOnly = 1U << 2,       // cannot be typed into, can be selected and copied
  kAutoHScroll = 1U << 3,    // the text field scrolls sideways for a long text
  kKeepSelection = 1U << 4,  // the selection stays visible without the focus
  kSunkenEdge = 1U << 5,     // a sunken 3-D edge inside a thin border
  kAcceptsDrops = 1U << 6,   // items dropped from the desktop shell are taken
  kListVScroll = 1U << 7,    // a combo box's list scrolls vertically when needed
};

struct ControlDef {
  std::string_view name;
  ControlKind kind = ControlKind::label;
  std::string_view text_utf8;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;  // a combo box's height includes its dropped-down list
  FontDef font;
  Rgb text_colour;
  std::optional<Rgb> background;  // empty: the platform's own colours (push buttons)
  std::uint32_t flags = 0;
  int text_limit = 0;  // characters that may be typed; 0 for none
};

enum class WindowFrame {
  main,          // caption, window menu, close box, sizing border; no minimise or maximise box
  popup_sizing,  // no caption, no window menu, no close box; sizing border; no owner
};

struct WindowDef {
  std::string_view name;
  std::string_view title_utf8;
  int width = 0;
  int height = 0;
  WindowFrame frame = WindowFrame::main;
  Rgb background;
  std::string_view icon;  // resource name; empty for the system's default icon
  FontDef own_font;       // for text drawn on the window itself, which the program never does
  std::string_view menu_item_utf8;  // appended to the window menu after a separator, or empty
  std::span<const ControlDef> controls;
};

struct SaveDialogDef {
  std::string_view title_utf8;  // empty: the platform's own
  std::string_view preset_name;
  std::string_view filter_description_utf8;
  std::string_view filter_pattern;
  bool overwrite_prompt = false;
  bool path_must_exist = false;
  bool hide_read_only = false;
  bool keep_current_directory = false;
  std::string_view default_extension;  // empty: a name is used as typed
  // Told where a typed name is longer than the file system takes, with the error caption.
  std::string_view name_too_long_utf8;
  std::string_view error_caption_utf8;
  // Asked before a file is replaced where the platform has no words of its own; %1 the name.
  std::string_view replace_question_utf8;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A window of the given outer size centred on the screen, halves dropping their fraction.
Rect centred(const Rect& screen, int width, int height);

// Names of windows, controls and events compare without regard to (ASCII) case.
bool same_name(std::string_view a, std::string_view b);

// The index of the named control, the name compared without regard to case; -1 when none.
int find_control(const WindowDef& window, std::string_view name);
// As find_control, for names the program's own definitions hold: throws std::logic_error if not.
int require_control(const WindowDef& window, std::string_view name);

// The tab cycle over a window's controls in creation order: from control `current` (-1 for the
// window itself) to the next one that can take the focus, or back to the window itself (-1) after
// the last; `forward` false walks the cycle backwards.
int next_in_tab_cycle(const std::vector<bool>& can_focus, int current, bool forward);
// The same walk over a window's tab stops, of which `usable(i)` tells whether control i is
// enabled and visible now.
int next_tab_stop(const WindowDef& window, const std::function<bool(std::size_t)>& usable,
                  int current, bool forward);

// The radio buttons of the group that control `index` belongs to: from the control that starts
// the group up to the next one that starts another.
std::vector<std::size_t> radio_group(const WindowDef& window, std::size_t index);

// The horizontal stretch of a label's font, in percent of its normal width, that keeps a text
// `text_px` wide in the font at hand inside a box `box_px` wide: 100 where it fits, less where it
// runs wider (at least 1).
int label_stretch_percent(int text_px, int box_px);

// A font's character height for a display of the given vertical resolution and height:
// points * 254 / 720 millimetres at pixels_high / millimetres_high, to the nearest pixel; a display
// that reports no height in millimetres is taken at 96 pixels to the inch.
int font_height_px(int points, int pixels_high, int millimetres_high);

}  // namespace qvn
