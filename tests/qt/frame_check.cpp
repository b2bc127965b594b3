/*
 * Looks for drawing faults by comparing single pixel columns of a window's picture with one
 * expected colour. drawn_over() picks the check by control kind, and both checks go through
 * column_of(), whose empty string means no fault. Layout coordinates index the image directly, so
 * the picture needs one pixel per layout unit.
 */
#include "tests/qt/frame_check.h"

#include <QColor>
#include <array>

namespace qvn::test {
namespace {

// Below a caption's text, where an edge is a plain vertical line.
constexpr int kBelowCaptionPx = 12;

std::string at(const ControlDef& c, int x, int y, const QColor& seen, const QColor& want) {
  return std::string(c.name) + " at " + std::to_string(x) + "," + std::to_string(y) + " is " +
         seen.name().toStdString() + ", not " + want.name().toStdString();
}

// A column from `top` down to `bottom` (exclusive) all of colour `want`, or where it is not.
std::string column_of(const QImage& client, const ControlDef& c, int x, int top, int bottom,
                      const QColor& want) {
  for (int y = top; y < bottom; ++y) {
    const QColor seen = client.pixelColor(x, y);
    if (seen != want) return at(c, x, y, seen, want);
  }
  return {};
}

std::string broken_edges(const QImage& client, const ControlDef& group) {
  const int top = group.y + kBelowCaptionPx;
  const int right = group.x + group.width - 1;
  // Each side's edge is two columns wide. Every column is compared with its own top pixel, so the
  // edge colours need not be known. The last two rows are left out, as the bottom edge crosses
  // there: a box at y 10, 50 high, is checked from row 22 to 57.
  for (const int x : std::array{group.x, group.x + 1, right - 1, right}) {
    std::string broken =
        column_of(client, group, x, top, group.y + group.height - 2, client.pixelColor(x, top));
    if (!broken.empty()) return "the edge of " + broken;
  }
  return {};
}

std::string cut_label(const QImage& client, const ControlDef& label) {
  // Without a background of its own, the label's top left pixel stands for it, which holds only
  // while no text covers that corner.
  const QColor background =
      label.background ? QColor(label.background->r, label.background->g, label.background->b)
                       : client.pixelColor(label.x, label.y);
  std::string cut = column_of(client, label, label.x + label.width - 1, label.y,
                              label.y + label.height, background);
  return cut.empty() ? cut : "the text reaches the end of the box of " + cut;
}

}  // namespace

std::string drawn_over(const QImage& client, const WindowDef& window) {
  for (const ControlDef& c : window.controls) {
    std::string found;
    if (c.kind == ControlKind::group_box) found = broken_edges(client, c);
    if (c.kind == ControlKind::label) found = cut_label(client, c);
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace qvn::test
