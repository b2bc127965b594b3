// qvn-check's text on Windows: wide characters for a console, UTF-8 bytes for a pipe or a file,
// a character split between two writes arriving whole.
#include "programs/win32_console.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace qvn {
namespace {

// "スキャン" and a line end, in two pieces that split the second character.
constexpr std::string_view kText = "a1\xE3\x82\xB9\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3\n";
constexpr std::size_t kSplit = 6;

TEST(Win32Console, APipeGetsTheUtf8BytesAsTheyAre) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  {
    Win32ConsoleSink sink(write_end);
    EXPECT_FALSE(sink.takes_characters());
    EXPECT_TRUE(sink.write(kText.substr(0, kSplit)));
    EXPECT_TRUE(sink.write(kText.substr(kSplit)));
  }
  CloseHandle(write_end);
  std::array<char, 64> buf{};
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(read_end, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr));
  CloseHandle(read_end);
  EXPECT_EQ(std::string(buf.data(), got), kText);
}

TEST(Win32Console, AConsoleGetsWideCharactersWholeAcrossWrites) {
  auto new_screen = [] {
    return CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     CONSOLE_TEXTMODE_BUFFER, nullptr);
  };
  HANDLE screen = new_screen();
  if (screen == INVALID_HANDLE_VALUE) {
    FreeConsole();
    if (!AllocConsole()) GTEST_SKIP() << "no console: error " << GetLastError();
    screen = new_screen();
  }
  ASSERT_NE(screen, INVALID_HANDLE_VALUE) << GetLastError();
  Win32ConsoleSink sink(screen);
  EXPECT_TRUE(sink.takes_characters());
  EXPECT_TRUE(sink.write(kText.substr(0, kSplit)));
  EXPECT_TRUE(sink.write(kText.substr(kSplit)));
  std::wstring shown(6, L'\0');
  DWORD read = 0;
  ASSERT_TRUE(ReadConsoleOutputCharacterW(screen, shown.data(), 6, COORD{0, 0}, &read));
  CloseHandle(screen);
  EXPECT_EQ(shown.substr(0, read), L"a1\u30B9\u30AD\u30E3\u30F3");
}

}  // namespace
}  // namespace qvn
