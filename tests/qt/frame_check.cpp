#include "tests/qt/frame_check.h"

#include <QColor>
#include <array>

namespace qvn::test {
namespace {

// Below a caption's text, where an edge is a plain vertical line.
constexpr int kBelowCaptionPx = 12;

std::string broken_column(const QImage& client, const ControlDef& group, int x) {
  const int top = group.y + kBelowCaptionPx;
  const QColor want = client.pixelColor(x, top);
  for (int y = top; y < group.y + group.height - 2; ++y) {
    const QColor seen = client.pixelColor(x, y);
    if (seen != want) {
      return std::string(group.name) + "'s edge at " + std::to_string(x) + "," + std::to_string(y) +
             " is " + seen.name().toStdString() + ", not " + want.name().toStdString() +
             " as above it";
    }
  }
  return {};
}

}  // namespace

std::string broken_frame(const QImage& client, const WindowDef& window) {
  for (const ControlDef& c : window.controls) {
    if (c.kind != ControlKind::group_box) continue;
    const int right = c.x + c.width - 1;
    for (const int x : std::array{c.x, c.x + 1, right - 1, right}) {
      if (std::string broken = broken_column(client, c, x); !broken.empty()) return broken;
    }
  }
  return {};
}

}  // namespace qvn::test
