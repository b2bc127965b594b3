/*
 * Checks the form data and the small functions behind the window without opening one. The main
 * form's controls are looked up by name through find_control, whose result is an index into the
 * controls in creation order. Placement, font height, label width and tab order are arithmetic on
 * plain numbers, so the expected values can be worked out by hand. The last test maps a window,
 * control and event to a procedure, or to none.
 */
#include "ui/forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/bindings.h"

namespace qvn {
namespace {

// Keeps creation order, so the lists compared below pin the order of the flagged controls as well
// as their names.
std::vector<std::string> names_with(const WindowDef& w, std::uint32_t flag) {
  std::vector<std::string> names;
  for (const ControlDef& c : w.controls) {
    if ((c.flags & flag) != 0) names.emplace_back(c.name);
  }
  return names;
}

TEST(Forms, MainFormControlsInCreationOrder) {
  const WindowDef& w = main_form();
  EXPECT_EQ(w.title_utf8, "Quorvane Ver2.00");
  EXPECT_EQ(w.width, 407);
  EXPECT_EQ(w.height, 274);
  std::vector<std::string> names;
  for (const ControlDef& c : w.controls) names.emplace_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"EDIT1", "BUTTON1", "BUTTON2", "TEXT2", "TEXT3",
                                             "TEXT1", "GROUP2", "GROUP3", "RADIO1", "RADIO2",
                                             "RADIO3", "COMBO1", "COMBO2", "TEXT6", "TEXT7"}));
  EXPECT_EQ(names_with(w, kTabStop),
            (std::vector<std::string>{"EDIT1", "BUTTON1", "BUTTON2", "RADIO1", "RADIO2", "RADIO3",
                                      "COMBO1", "COMBO2"}));
  EXPECT_EQ(names_with(w, kGroupStart), (std::vector<std::string>{"RADIO1", "COMBO1"}));
  EXPECT_EQ(names_with(w, kAcceptsDrops), (std::vector<std::string>{"EDIT1"}));
  // find_control gives -1 for an unknown name, which the cast would turn into a huge index, so
  // only names known to exist are looked up this way.
  const ControlDef& combo2 = w.controls[static_cast<std::size_t>(find_control(w, "combo2"))];
  EXPECT_EQ(combo2.x, 232);
  EXPECT_EQ(combo2.height, 76);
  EXPECT_EQ(w.controls[static_cast<std::size_t>(find_control(w, "GROUP3"))].font.points, 10);
  EXPECT_FALSE(w.controls[static_cast<std::size_t>(find_control(w, "BUTTON1"))].background);
  EXPECT_EQ(find_control(w, "Radio2"), 9);
  EXPECT_EQ(find_control(w, "RADIO4"), -1);
}

TEST(Forms, PlacementAndFontHeight) {
  // The area and the window are halved separately and each half is cut to a whole number: 512 -
  // 203 is 309, where 617 / 2 would give 308.
  EXPECT_EQ(centred(Rect{0, 0, 1024, 768}, 407, 274), (Rect{309, 247, 716, 521}));
  EXPECT_EQ(centred(Rect{0, 0, 1920, 1080}, 158, 85), (Rect{881, 498, 1039, 583}));
  EXPECT_EQ(centred(Rect{0, 0, 1023, 767}, 407, 274), (Rect{308, 246, 715, 520}));
  // 96 pixels to the inch: 9 points is 12 pixels, 10 points 13, 12 points 16.
  EXPECT_EQ(font_height_px(9, 1080, 286), 12);
  EXPECT_EQ(font_height_px(10, 1080, 286), 13);
  // 1080 pixels over 286 mm is about 95.9 to the inch, so 12 points come to 15.99: the result is
  // rounded, as cutting it would give 15.
  EXPECT_EQ(font_height_px(12, 1080, 286), 16);
  // A display that reports no height in millimetres is taken at 96 pixels to the inch.
  EXPECT_EQ(font_height_px(9, 768, 0), 12);
  EXPECT_EQ(font_height_px(12, 768, -1), 16);
}

TEST(Forms, LabelStretchKeepsTheTextInsideItsBox) {
  struct Case {
    int text_px;
    int box_px;
    int want;
  };
  const Case cases[] = {
      {344, 344, 100},  // fits exactly
      {10, 344, 100},   // a short text is never widened
      {352, 344, 97},   // 344 / 352 is 97.7 %: rounded down, so the text stays inside
      {688, 344, 50},  {5000, 10, 1},  // never nothing at all
      {0, 0, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(label_stretch_percent(c.text_px, c.box_px), c.want)
        << c.text_px << " in " << c.box_px;
  }
}

TEST(Forms, TabCycleRestsOnTheWindowItself) {
  // EDIT1, BUTTON1, BUTTON2, a label, RADIO1, and COMBO1 disabled.
  const std::vector<bool> can_focus = {true, true, true, false, true, false};
  std::vector<int> forward;
  forward.reserve(6);
  // The window itself is -1, one more stop between the last control and the first.
  int at = -1;
  for (int i = 0; i < 6; ++i) forward.push_back(at = next_in_tab_cycle(can_focus, at, true));
  EXPECT_EQ(forward, (std::vector<int>{0, 1, 2, 4, -1, 0}));
  EXPECT_EQ(next_in_tab_cycle(can_focus, -1, false), 4);
  EXPECT_EQ(next_in_tab_cycle(can_focus, 0, false), -1);
  // After 4 the cycle rests on -1, but 5 is no stop itself, so the search starts over at 0.
  EXPECT_EQ(next_in_tab_cycle(can_focus, 5, true), 0);  // from a control that lost its stop
  EXPECT_EQ(next_in_tab_cycle({false, false}, -1, true), -1);
}

TEST(Bindings, DefinitionFirstThenByName) {
  struct Case {
    std::string window;
    std::string control;
    std::string event;
    // No value means that nothing is bound. Letter case is ignored, an empty control stands for
    // the window, and RADIO2 shares radio1_on.
    std::optional<Procedure> want;
  };
  const Case cases[] = {
      {"MAINFORM", "BUTTON1", "ON", Procedure::start_on},
      {"MAINFORM", "BUTTON2", "ON", Procedure::end_on},
      {"MAINFORM", "RADIO1", "ON", Procedure::radio1_on},
      {"MAINFORM", "RADIO2", "ON", Procedure::radio1_on},
      {"MAINFORM", "RADIO3", "ON", Procedure::radio3_on},
      {"MAINFORM", "EDIT1", "DROPFILES", Procedure::edit1_dropfiles},
      {"mainform", "edit1", "dropfiles", Procedure::edit1_dropfiles},
      {"MAINFORM", "", "MENU", Procedure::copy_image},
      {"MAINFORM", "", "QUERYCLOSE", std::nullopt},
      {"MAINFORM", "COMBO1", "CHANGE", std::nullopt},
      {"MAINFORM", "EDIT1", "CHANGE", std::nullopt},
      {"MAINFORM", "TEXT1", "CLICK", std::nullopt},
      {"MAINFORM", "BUTTON1", "CLICK", std::nullopt},
      {"FORM2", "TEXT4", "CLICK", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(procedure_for(c.window, c.control, c.event), c.want) << c.control << " " << c.event;
  }
}

}  // namespace
}  // namespace qvn
