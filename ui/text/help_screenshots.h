#pragma once

#include <string>
#include <vector>

#include "ui/text/faq_catalog.h"

// The annotated example pictures of the app that the help page's how-it-works steps open: fixed
// data, one picture per step in the steps' order.
namespace kestrova::ui {

// Where a mark's number badge sits against its box.
enum class HelpScreenshotBadge {
  // Outside the box on its left, centred on its height.
  left,
  // Outside the box on its right, centred on its height.
  right,
  // On the box's top-left corner.
  corner,
  // On the box's bottom-left corner.
  bottomCorner
};

// A framed area of a picture, in the picture's pixels from its top-left corner.
struct HelpScreenshotMark {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  std::string label;
  HelpScreenshotBadge badge = HelpScreenshotBadge::left;
};

struct HelpScreenshot {
  // Names the image files and the keys of the dialog that shows it.
  std::string id;
  std::string title;
  std::string caption;
  // The image's size in pixels: the picture is drawn at this aspect ratio.
  double width = 0;
  double height = 0;
  // Numbered 1, 2, 3… in this order.
  std::vector<HelpScreenshotMark> marks;
  // The screen the dialog's open button leads to, with the button's label.
  FaqTarget target = FaqTarget::dashboard;
  std::string actionLabel;

  // "assets/help/<id>-light.png" and "assets/help/<id>-dark.png".
  std::string lightAsset() const;
  std::string darkAsset() const;
  std::string assetFor(bool dark) const;
};

// "find-answers", "projection", "roth-strategies", in that order.
std::vector<HelpScreenshot> buildHelpScreenshots();

}  // namespace kestrova::ui
