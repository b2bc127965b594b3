// Every text the program shows, in one place, as UTF-8 source.
#pragma once

#include <string_view>

#include "platform/toolkit.h"
#include "resources/version.h"

namespace qvn::texts {

// The two literals are joined at compile time, so QVN_VERSION has to expand to a string literal.
inline constexpr std::string_view kMainTitle = "Quorvane Ver" QVN_VERSION;
inline constexpr std::string_view kDropHere = "ここへフォルダをドロップしてください";
inline constexpr std::string_view kStart = "開始";
inline constexpr std::string_view kQuit = "終了";
// Stands after COMBO2 and ends the sentence that kFromStart begins after COMBO1, so the two are
// reworded together.
inline constexpr std::string_view kUpToFromEnd = "桁目までを連番とする";
inline constexpr std::string_view kFromStart = "桁目から、ファイル名の後ろから";
// In file003.dat the fifth character from the front is the first 0 and the fifth from the end is
// the 3, which gives 003.
inline constexpr std::string_view kPositionExample =
    "例) file003.datの場合､5桁目からファイルの後ろから5桁目となります";
inline constexpr std::string_view kFolderGroup = "処理フォルダ";
inline constexpr std::string_view kLeading = "先頭の数値";
inline constexpr std::string_view kTrailing = "後尾の数値";
inline constexpr std::string_view kPosition = "指定位置";
inline constexpr std::string_view kLeadingExample = "例)t05no32.datの場合､05を連番とする";
inline constexpr std::string_view kTrailingExample = "例)t05no32.datの場合､32を連番とする";
inline constexpr std::string_view kCopyMenuItem = "コピー(&Y)";
inline constexpr std::string_view kProcessing = "処理中...";
inline constexpr std::string_view kPleaseWait = "しばらくお待ち下さい";
inline constexpr std::string_view kUiFont = "ＭＳ Ｐゴシック";
inline constexpr std::string_view kTextFiles = "テキストファイル(*.txt)";
inline constexpr std::string_view kNameTooLong = "ファイル名が長すぎます";
// %1 marks where the file's name belongs, so a reworded question has to keep it.
inline constexpr std::string_view kReplaceQuestion = "%1 は既に存在します。\n上書きしますか?";

// The views own no text, so a Message has to be built from literals or other text that outlives
// it. Program::tell passes its three fields to the message box.
struct Message {
  std::string_view text;
  std::string_view caption;
  Icon icon;
};

inline constexpr std::string_view kErrorCaption = "エラー";
inline constexpr std::string_view kReportCaption = "報告";

inline constexpr Message kNoFolder{"フォルダが指定されていません", kErrorCaption,
                                   Icon::exclamation};
inline constexpr Message kNoFiles{"該当ファイルがありません", kReportCaption, Icon::information};
inline constexpr Message kNothingMissing{"空き番号はありません", kReportCaption, Icon::information};
// This and kTooLarge carry the error caption because the run stops without a report, whereas
// kNothingMissing is an ordinary result.
inline constexpr Message kTooManyMissing{"空き番号が多すぎます", kErrorCaption, Icon::exclamation};
inline constexpr Message kTooLarge{"番号が大きすぎます", kErrorCaption, Icon::exclamation};
// Shown only once the report is written and the progress window is closed.
inline constexpr Message kDone{"処理が完了しました", kReportCaption, Icon::information};

// The window cannot be made; shown with the stop icon under the program's title.
inline constexpr std::string_view kNoFormData = "フォームデータがありません";
inline constexpr std::string_view kSystemFault = "システムに異常があります";
inline constexpr std::string_view kCannotOpenWindow = "ウィンドウをオープンできません";
inline constexpr std::string_view kNoMemory = "メモリが足りません";
inline constexpr std::string_view kCannotOpenClipboard = "クリップボードをオープンできません";

// "%s [%u行]:エラー[%d]": module name, step number, error code.
inline constexpr std::string_view kModuleName = "qvn";
// Closes the step's bracket and opens the code's; fatal_report_text adds the last "]" itself.
inline constexpr std::string_view kLineMark = "行]:エラー[";

}  // namespace qvn::texts
