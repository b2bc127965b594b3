// The whole program on a file system shaped like Windows': "\" separates folders, and the code
// page 932 form of a name may hold 0x5C as a trail byte (ソ is 83 5C, 表 is 95 5C).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/main_sequence.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/posix/cp932_names.h"

namespace qvn {
namespace {

// Paths are UTF-8, as a wide Windows path would be; only the folders listed here exist.
class WindowsLikeFileSystem final : public FileSystem {
 public:
  std::map<std::string, std::vector<std::string>> folders;  // path -> names, no folders among them
  std::map<std::string, std::string> files;                 // path -> bytes
  std::string cwd = "C:\\home";
  std::vector<std::string> directories;  // every change of the current directory

  FsStatus current_directory(std::filesystem::path& out) override {
    out = cwd;
    return {};
  }
  FsStatus change_directory(const std::filesystem::path& folder) override {
    std::string dir = folder.native();
    if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
    if (!folders.contains(dir)) return {FsCode::not_found, "no such folder"};
    cwd = dir;
    directories.push_back(folder.native());
    return {};
  }
  FsStatus full_path(const std::filesystem::path& path, std::filesystem::path& out) override {
    out = path.native().rfind("C:\\", 0) == 0 ? path.native() : cwd + "\\" + path.native();
    return {};
  }
  FsStatus list_entries(const std::filesystem::path& folder,
                        const std::function<void(const FolderEntry& entry)>& visit) override {
    const auto it = folders.find(folder.native());
    if (it == folders.end()) return {FsCode::not_found, "no such folder"};
    for (const std::string& name : it->second) visit({name, false});
    return {};
  }
  FsStatus read_file(const std::filesystem::path& file, std::size_t max_bytes,
                     std::string& bytes) override {
    const auto it = files.find(file.native());
    if (it == files.end()) return {FsCode::not_found, "no such file"};
    bytes = it->second.substr(0, max_bytes);
    return {};
  }
  FsStatus open_writer(const std::filesystem::path& target,
                       std::unique_ptr<FileWriter>& out) override {
    const std::string& path = target.native();
    if (!folders.contains(path.substr(0, path.rfind('\\')))) {
      return {FsCode::not_found, "no such folder"};
    }
    out = std::make_unique<Writer>(files[path]);
    return {};
  }
  std::string_view name_utf8(NativeName native, std::string& /*scratch*/) override {
    return native;
  }
  void name_cp932(std::string_view utf8, std::string& cp932,
                  std::vector<std::size_t>& starts) override {
    names_.to_cp932(utf8, cp932, starts);
  }
  std::string display_text(const std::filesystem::path& path) override { return path.native(); }
  std::string cp932_text(const std::filesystem::path& path) override {
    return names_.to_cp932(path.native());
  }
  std::filesystem::path from_cp932(std::string_view text) override {
    return names_.to_native(text);
  }
  std::filesystem::path folder_of(const std::filesystem::path& file) override {
    return file.native().substr(0, file.native().rfind('\\') + 1);
  }
  std::filesystem::path entry_of(const std::filesystem::path& folder,
                                 std::string_view name) override {
    return folder.native() + "\\" + std::string(name);
  }

 private:
  class Writer final : public FileWriter {
   public:
    explicit Writer(std::string& file) : file_(file) {}
    FsStatus write(std::string_view bytes) override {
      pending_.append(bytes);
      return {};
    }
    FsStatus commit() override {
      file_ = pending_;
      return {};
    }

   private:
    std::string& file_;
    std::string pending_;
  };

  Cp932Names names_;
};

const std::string kScans = "C:\\\xE8\xA1\xA8\\scans";  // C:\表\scans
const std::string kOut = "C:\\\xE3\x82\xBD";           // C:\ソ

TEST(WindowsLikeShell, TrailBytesOfFiveCAreNeverTakenForTheSeparator) {
  WindowsLikeFileSystem fs;
  fs.files["C:\\home\\qvn.ini"] = " 1 ,\"\", 5 , 5 ,";
  fs.folders["C:\\home"] = {};
  fs.folders[kScans] = {".", "..", "p1", "p3"};
  fs.folders[kOut] = {};
  HeadlessToolkit tk;
  // The report's own name, 表.TXT, ends its folder's text with 95 5C before ".TXT".
  tk.drop("EDIT1", {kScans}).click("BUTTON1").save_as(kOut + "\\\xE8\xA1\xA8.TXT").ok();
  tk.click("BUTTON1").cancel().click("BUTTON2");
  ASSERT_EQ(run_program(tk, fs, {"quorvane.EXE"}), kExitOk);
  EXPECT_EQ(tk.text_of("EDIT1"), kScans);
  EXPECT_EQ(fs.files[kOut + "\\\xE8\xA1\xA8.TXT"], "C:\\\x95\x5C\\scans\r\n 2 \r\n\x1A");
  EXPECT_EQ(fs.directories, (std::vector<std::string>{kOut + "\\"}));
  EXPECT_EQ(fs.files["C:\\home\\qvn.ini"], " 1 ,\"C:\\\x83\x5C\\\", 5 , 5 ,\x1A");

  // The stored folder, read back at the next start, is where the dialog opens.
  fs.directories.clear();
  fs.cwd = "C:\\home";
  tk = HeadlessToolkit();
  tk.drop("EDIT1", {kScans}).click("BUTTON1").cancel().close_main();
  ASSERT_EQ(run_program(tk, fs, {"quorvane.EXE"}), kExitOk);
  EXPECT_EQ(fs.directories, (std::vector<std::string>{kOut + "\\"}));
}

}  // namespace
}  // namespace qvn
