// The version is the same wherever it shows: the window caption, qvn-check --version and the
// Windows resources, each configured from project(VERSION).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "ui/forms.h"

namespace qvn {
namespace {

TEST(Version, CaptionCommandAndResourcesAgree) {
  const std::string version = QVN_PROJECT_VERSION;
  EXPECT_EQ(main_form().title_utf8, "Quorvane Ver" + version);
  EXPECT_EQ(test::run_command(QVN_CHECK_PATH, {"--version"}).out,
            "qvn-check (Quorvane) " + version + "\n");
  const std::string rc = test::read_bytes(QVN_RC_PATH);
  const std::string quoted = "\"" + version + "\"";
  EXPECT_NE(rc.find("VALUE \"FileVersion\", " + quoted), std::string::npos);
  EXPECT_NE(rc.find("VALUE \"ProductVersion\", " + quoted), std::string::npos);
  const std::string major = " " + version.substr(0, version.find('.')) + ",";
  EXPECT_NE(rc.find("\nFILEVERSION" + major), std::string::npos);
  EXPECT_NE(rc.find("\nPRODUCTVERSION" + major), std::string::npos);
}

}  // namespace
}  // namespace qvn
