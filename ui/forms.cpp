/*
 * Describes both windows and the save dialog as compile-time tables and hands them out by
 * reference. Small constexpr helpers fill in the size, font and colours that controls of one kind
 * share, so a table row gives only what differs. The tables have static storage, so the references
 * stay valid for the whole run. Positions are plain numbers that depend on each other: moving or
 * widening one control means checking its neighbours.
 */
#include "ui/forms.h"

#include <array>

#include "ui/texts.h"

namespace qvn {
namespace {

using namespace texts;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGrey{192, 192, 192};
constexpr Rgb kWhite{255, 255, 255};
constexpr FontDef kUi9{kUiFont, 9, Charset::system_default};
constexpr FontDef kUi10{kUiFont, 10, Charset::system_default};

// The height is fixed at 16, so labels set 24 apart, such as TEXT6 at 80 and TEXT7 at 104, keep a
// gap of 8.
constexpr ControlDef label(std::string_view name, std::string_view text, int x, int y, int w) {
  return {name, ControlKind::label, text, x, y, w, 16, kUi9, kBlack, kGrey, 0, 0};
}

// With x 24 and width 88 a button ends at 112, short of the example labels that start at 120.
// RADIO1 alone passes kGroupStart, so the three buttons form one group, which ends where COMBO1
// starts the next.
constexpr ControlDef radio(std::string_view name, std::string_view text, int y,
                           std::uint32_t flags) {
  return {name,  ControlKind::radio_button, text, 24, y, 88, 16, kUi9, kBlack,
          kGrey, kTabStop | flags,          0};
}

// COMBO1 runs from 24 to 64, where TEXT3 begins, and COMBO2 from 232 to 272, where TEXT2 begins,
// so boxes and labels read as one sentence.
constexpr ControlDef combo(std::string_view name, int x, std::uint32_t flags) {
  return {name,
          ControlKind::combo_box,
          "",
          x,
          152,
          40,
          76,
          kUi9,
          kBlack,
          kWhite,
          kTabStop | kAutoHScroll | kListVScroll | flags,
          0};
}

// BUTTON1 at 168 ends at 280, exactly where BUTTON2 starts; y 216 puts both below GROUP3, which
// ends at 208.
constexpr ControlDef button(std::string_view name, std::string_view text, int x) {
  return {
      name, ControlKind::push_button, text, x, 216, 112, 24, kUi9, kBlack, std::nullopt, kTabStop,
      0};
}

// In creation order, which is also the tab order and the stacking order.
constexpr std::array kMainControls = {
    ControlDef{"EDIT1", ControlKind::edit, kDropHere, 16, 24, 368, 24, kUi9, kBlack, kWhite,
               kTabStop | kReadOnly | kAutoHScroll | kKeepSelection | kSunkenEdge | kAcceptsDrops,
               32767},
    button("BUTTON1", kStart, 168),
    button("BUTTON2", kQuit, 280),
    label("TEXT2", kUpToFromEnd, 272, 160, 112),
    label("TEXT3", kFromStart, 64, 160, 168),
    label("TEXT1", kPositionExample, 40, 184, 344),
    ControlDef{"GROUP2", ControlKind::group_box, kFolderGroup, 8, 8, 384, 48, kUi9, kBlack, kGrey,
               0, 0},
    ControlDef{"GROUP3", ControlKind::group_box, "", 8, 56, 384, 152, kUi10, kBlack, kGrey, 0, 0},
    radio("RADIO1", kLeading, 80, kGroupStart),
    radio("RADIO2", kTrailing, 104, 0),
    radio("RADIO3", kPosition, 128, 0),
    combo("COMBO1", 24, kGroupStart),
    combo("COMBO2", 232, 0),
    label("TEXT6", kLeadingExample, 120, 80, 264),
    label("TEXT7", kTrailingExample, 120, 104, 264),
};

constexpr std::array kProgressControls = {
    label("TEXT4", kProcessing, 24, 24, 64),
    label("TEXT5", kPleaseWait, 24, 48, 112),
};

constexpr WindowDef kMainForm{
    "MAINFORM",        kMainTitle,   407,   274,
    WindowFrame::main, kGrey,        "QVN", FontDef{kUiFont, 12, Charset::system_default},
    kCopyMenuItem,     kMainControls};

constexpr WindowDef kProgressForm{"FORM2",
                                  "FORM2",
                                  158,
                                  85,
                                  WindowFrame::popup_sizing,
                                  kGrey,
                                  "",
                                  FontDef{"FixedSys", 18, Charset::shift_jis},
                                  "",
                                  kProgressControls};

// The wording for an overlong name and for replacing an existing file travels with the dialog, as
// save_report asks nothing before it writes.
constexpr SaveDialogDef kReportDialog{"",   "LIST.TXT",   kTextFiles,    "*.txt",
                                      true, true,         true,          true,
                                      "",   kNameTooLong, kErrorCaption, kReplaceQuestion};

}  // namespace

const WindowDef& main_form() {
  return kMainForm;
}
const WindowDef& progress_form() {
  return kProgressForm;
}
const SaveDialogDef& report_dialog() {
  return kReportDialog;
}

}  // namespace qvn
