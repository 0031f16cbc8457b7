/*
 * Holds the help page's example pictures as literal data and derives their image paths from the
 * id. A picture has one set of texts and marks but two images, so the light and dark versions must
 * share size and layout for the frames to fit both.
 */
#include "ui/text/help_screenshots.h"

namespace kestrova::ui {

namespace {

using Badge = HelpScreenshotBadge;

// Ends in a slash because the paths are built by plain joining. It is a string set up at program
// start, so another file's static initialisers must not rely on it: they may run earlier.
const std::string assetFolder = "assets/help/";

}  // namespace

// The id goes into the file name unchanged, so renaming an id means renaming both images.
std::string HelpScreenshot::lightAsset() const {
  return assetFolder + id + "-light.png";
}

std::string HelpScreenshot::darkAsset() const {
  return assetFolder + id + "-dark.png";
}

std::string HelpScreenshot::assetFor(bool dark) const {
  return dark ? darkAsset() : lightAsset();
}

// Each mark frames a widget of the picture that scripts/help-screenshots renders, 8 pixels clear of
// it where the picture has room; the script fails when a box no longer frames its widget.
std::vector<HelpScreenshot> buildHelpScreenshots() {
  // A mark lists left, top, width, height, label and badge. The first one runs from x = 40 to 40 +
  // 806 = 846 and from y = 130 to 130 + 136 = 266. The order of marks sets their numbers, and the
  // order of pictures ties each to its step. The named fields must stay in the struct's
  // declaration order, as designated initialisers require.
  return {
      {.id = "find-answers",
       .title = "Example: Find Answers",
       .caption = "The app's built-in example answer. It shows what an answer looks like; it is not calculated "
                  "from your data.",
       .width = 1722,
       .height = 1479,
       .marks = {{40, 130, 806, 136, "Pick a question, such as \u201cWhen can I retire?\u201d", Badge::bottomCorner},
                 {670, 782, 352, 352, "The answer: the earliest month that meets your conditions, and your age then.",
                  Badge::left},
                 {74, 1258, 888, 70, "Nearby months show how close the answer is to the boundary.", Badge::left},
                 {1488, 724, 132, 44, "Labelled as an example, not an answer calculated for you.", Badge::left}},
       .target = FaqTarget::findAnswers,
       .actionLabel = "Open Find Answers"},
      {.id = "projection",
       .title = "Example: Projection",
       .caption = "An example plan in today's dollars. A projection follows one fixed-return path; it is not a "
                  "simulation success rate or a guaranteed outcome.",
       .width = 1722,
       .height = 1389,
       .marks = {{40, 280, 1614, 134, "The outcome on this fixed-return path, and what is left at the end.",
                  Badge::right},
                 {40, 422, 1614, 84, "Simulations are a separate check across many market paths.", Badge::right},
                 {40, 950, 1614, 328, "Net worth over time, with retirement and Social Security milestones.",
                  Badge::corner},
                 {1178, 100, 520, 74, "Switch between today's money and future money.", Badge::left}},
       .target = FaqTarget::planProjection,
       .actionLabel = "Open Projection"},
      {.id = "roth-strategies",
       .title = "Example: Draft change impact",
       .caption = "An example draft that turns on a Roth conversion strategy, compared with the saved plan before "
                  "saving. A better projected net worth does not necessarily mean a better simulation success "
                  "rate.",
       .width = 2112,
       .height = 1929,
       .marks = {{146, 852, 1560, 118, "The draft turns on a strategy: fill the 22% federal bracket from 2038 to 2055.",
                  Badge::bottomCorner},
                 {0, 92, 2112, 562,
                  "Draft change impact compares six results with the saved plan, including any that get worse.",
                  Badge::right},
                 {1422, 108, 336, 106, "Save the draft, or discard it to keep the saved plan.", Badge::left}},
       .target = FaqTarget::planSettings,
       .actionLabel = "Open Plan Settings"},
  };
}

}  // namespace kestrova::ui
