#pragma once

#include <QRgb>

// A colour scheme generated from one seed colour: tonal palettes of the seed's hue at fixed
// chromas, and each role a fixed tone of one palette, so contrast holds for any seed.
namespace kestrova::ui {

enum class SchemeVariant { tonalSpot, monochrome };

struct TonalPalette {
  double hue = 0;
  double chroma = 0;

  // The colour of this palette at a tone from 0 (black) to 100 (white).
  QRgb tone(double tone) const;
};

struct ColorScheme {
  bool dark = false;
  QRgb primary, onPrimary, primaryContainer, onPrimaryContainer;
  QRgb secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  QRgb tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  QRgb error, onError, errorContainer, onErrorContainer;
  QRgb surface, onSurface, onSurfaceVariant;
  QRgb surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
  QRgb outline, outlineVariant;
  QRgb inverseSurface, onInverseSurface, inversePrimary;
  QRgb shadow, scrim;
};

ColorScheme generateScheme(QRgb seed, SchemeVariant variant, bool dark);

}  // namespace kestrova::ui
