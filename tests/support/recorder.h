// A sink for a front end's events in its own tests: each as "CONTROL EVENT", with the first
// dropped item.
#pragma once

#include <string>
#include <vector>

#include "platform/toolkit.h"

namespace qvn::test {

class Recorder final : public ToolkitEvents {
 public:
  void post(UserAction a) override {
    std::string line = std::string(a.control_name) + " " + std::string(a.event);
    if (a.drop && a.drop->count() > 0) line += " " + a.drop->item(0).string();
    lines.push_back(line);
  }
  std::vector<std::string> lines;
};

}  // namespace qvn::test
