#pragma once

#include <QRgb>

// Colours by hue, chroma and tone: hue and chroma of the CAM16 colour appearance model under
// standard viewing conditions (an average surround, a mid-grey background), tone the CIE L*
// lightness. Tone alone fixes the contrast between two colours, so schemes are built by tone.
namespace kestrova::ui {

struct Hct {
  double hue = 0;     // degrees, [0, 360)
  double chroma = 0;  // CAM16 chroma
  double tone = 0;    // L*, [0, 100]

  static Hct fromArgb(QRgb argb);
  // The sRGB colour of this hue and tone with the chroma closest to this one that sRGB can show
  // (chroma is reduced, never the tone changed).
  QRgb toArgb() const;
};

// CIE L* of an sRGB colour.
double lstarFromArgb(QRgb argb);
// CIE Y (0 to 100) of an L*.
double yFromLstar(double lstar);
// CIE L* of a Y (0 to 100).
double lstarFromY(double y);

}  // namespace kestrova::ui
