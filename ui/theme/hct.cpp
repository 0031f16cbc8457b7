/*
 * Converts between sRGB and hue, chroma and tone. Reading a colour goes from sRGB through linear
 * light to XYZ, then to CAM16 for hue and chroma and to L* for tone. Writing one has no closed
 * form, because tone fixes Y while CAM16 works with its own lightness J, so colourAtY searches for
 * the J that gives the wanted Y, and toArgb lowers the chroma until the result fits sRGB. Linear
 * channels and XYZ use a 0 to 100 scale throughout. The only shared state is the viewing
 * conditions, computed once and then constant.
 */
#include "ui/theme/hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace kestrova::ui {
namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Vec3 multiply(const Mat3& m, const Vec3& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// sRGB (D65) primaries and their inverse, on the 0 to 100 scale of Y.
constexpr Mat3 linearRgbToXyz{
    {{0.41233895, 0.35762064, 0.18051042}, {0.2126, 0.7152, 0.0722}, {0.01932141, 0.11916382, 0.95034478}}};
// Must stay the inverse of linearRgbToXyz, or colours would drift between reading and writing; the
// two CAM16 matrices are tied in the same way.
constexpr Mat3 xyzToLinearRgb{{{3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
                               {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
                               {0.05562093689691305, -0.20395524564742123, 1.0571799111220335}}};
// CAM16's cone space.
constexpr Mat3 xyzToCam16Rgb{
    {{0.401288, 0.650173, -0.051461}, {-0.250268, 1.204414, 0.045854}, {-0.002079, 0.048952, 0.953127}}};
constexpr Mat3 cam16RgbToXyz{{{1.8620678, -1.0112547, 0.14918678},
                              {0.38752654, 0.62144744, -0.00897398},
                              {-0.01584150, -0.03412294, 1.0499644}}};

constexpr Vec3 whitePointD65{95.047, 100.0, 108.883};
constexpr double pi = std::numbers::pi;

// Undoes the sRGB transfer curve for a channel from 0 to 255: 0 gives 0 and 255 gives 100.
double linearized(int component) {
  const double normalized = component / 255.0;
  const double linear = normalized <= 0.040449936 ? normalized / 12.92 : std::pow((normalized + 0.055) / 1.055, 2.4);
  return linear * 100.0;
}

int delinearized(double linear) {
  const double normalized = linear / 100.0;
  const double encoded = normalized <= 0.0031308 ? normalized * 12.92 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
  // The clamp absorbs the slight overshoot that inGamut lets through, such as 100.01 or -0.01.
  return std::clamp(static_cast<int>(std::lround(encoded * 255.0)), 0, 255);
}

Vec3 xyzFromArgb(QRgb argb) {
  return multiply(linearRgbToXyz, {linearized(qRed(argb)), linearized(qGreen(argb)), linearized(qBlue(argb))});
}

QRgb argbFromLinearRgb(const Vec3& linear) {
  return qRgb(delinearized(linear[0]), delinearized(linear[1]), delinearized(linear[2]));
}

// fmod keeps the sign of its argument, so -30 stays -30 and needs the extra turn to become 330,
// while 390 becomes 30.
double sanitizedDegrees(double degrees) {
  const double wrapped = std::fmod(degrees, 360.0);
  return wrapped < 0 ? wrapped + 360.0 : wrapped;
}

double signum(double value) {
  return value < 0 ? -1.0 : (value > 0 ? 1.0 : 0.0);
}

// The standard viewing conditions: D65 white, an adapting luminance of 200/pi times the Y of
// L* 50, a background of L* 50, an average surround, no discounting of the illuminant.
struct ViewingConditions {
  // standard() fills these by position, so their order must match its return statement. It passes
  // nbb for ncb as well, and f for nc.
  double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
  Vec3 rgbD;

  static ViewingConditions standard() {
    const double adaptingLuminance = (200.0 / pi) * yFromLstar(50.0) / 100.0;
    const double backgroundY = yFromLstar(50.0);
    const double surround = 2.0;
    // With a surround of 2.0, f is 1.0 and the first branch gives c = 0.69.
    const double f = 0.8 + surround / 10.0;
    const double c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0) : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
    // The degree of adaptation to the white point, here about 0.85; rgbD then moves each cone
    // channel most of the way towards a white of 100.
    const double d = std::clamp(f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)), 0.0, 1.0);
    const Vec3 rgbW = multiply(xyzToCam16Rgb, whitePointD65);
    const Vec3 rgbD{d * (100.0 / rgbW[0]) + 1.0 - d, d * (100.0 / rgbW[1]) + 1.0 - d, d * (100.0 / rgbW[2]) + 1.0 - d};
    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4F = 1.0 - k4;
    const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
    const double n = backgroundY / whitePointD65[1];
    const double z = 1.48 + std::sqrt(n);
    const double nbb = 0.725 / std::pow(n, 0.2);
    Vec3 rgbA{};
    for (int i = 0; i < 3; ++i) {
      const double factor = std::pow(fl * rgbD[i] * rgbW[i] / 100.0, 0.42);
      rgbA[i] = 400.0 * factor / (factor + 27.13);
    }
    // White's own achromatic response. cam16FromXyz divides by it, which places white at J = 100.
    const double aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
    return {n, aw, nbb, nbb, c, f, fl, std::pow(fl, 0.25), z, rgbD};
  }
};

const ViewingConditions& viewingConditions() {
  // Computed on the first call and reused, as each colour search needs these values many times.
  static const ViewingConditions conditions = ViewingConditions::standard();
  return conditions;
}

struct HueChroma {
  double hue;
  double chroma;
};

HueChroma cam16FromXyz(const Vec3& xyz) {
  const ViewingConditions& vc = viewingConditions();
  const Vec3 rgbC = multiply(xyzToCam16Rgb, xyz);
  Vec3 rgbA{};
  for (int i = 0; i < 3; ++i) {
    const double adapted = vc.rgbD[i] * rgbC[i];
    // Cone responses can be negative, and a fractional power of a negative number is NaN, so the
    // magnitude is compressed and the sign put back afterwards.
    const double factor = std::pow(vc.fl * std::abs(adapted) / 100.0, 0.42);
    rgbA[i] = signum(adapted) * 400.0 * factor / (factor + 27.13);
  }
  const double a = (11.0 * rgbA[0] - 12.0 * rgbA[1] + rgbA[2]) / 11.0;
  const double b = (rgbA[0] + rgbA[1] - 2.0 * rgbA[2]) / 9.0;
  const double u = (20.0 * rgbA[0] + 20.0 * rgbA[1] + 21.0 * rgbA[2]) / 20.0;
  const double p2 = (40.0 * rgbA[0] + 20.0 * rgbA[1] + rgbA[2]) / 20.0;
  const double hue = sanitizedDegrees(std::atan2(b, a) * 180.0 / pi);
  const double achromatic = p2 * vc.nbb;
  const double j = 100.0 * std::pow(achromatic / vc.aw, vc.c * vc.z);
  // A full turn does not change the cosine below, so xyzFromCam16 reaches the same eccentricity
  // without this shift.
  const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
  const double eccentricity = 0.25 * (std::cos(huePrime * pi / 180.0 + 2.0) + 3.8);
  const double p1 = 50000.0 / 13.0 * eccentricity * vc.nc * vc.ncb;
  // The added 0.305 keeps the divisor above zero for black, whose responses are all 0; black then
  // gets chroma 0.
  const double t = p1 * std::hypot(a, b) / (u + 0.305);
  const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
  return {hue, alpha * std::sqrt(j / 100.0)};
}

// Runs cam16FromXyz backwards, with J given instead of measured. Both must use the same constants
// and viewing conditions.
Vec3 xyzFromCam16(double j, double chroma, double hue) {
  const ViewingConditions& vc = viewingConditions();
  // Avoids dividing by zero at J = 0. An alpha of 0 makes t, a and b zero as well, which yields a
  // grey.
  const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
  const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
  const double hueRadians = hue * pi / 180.0;
  const double eccentricity = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
  const double achromatic = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
  const double p1 = eccentricity * (50000.0 / 13.0) * vc.nc * vc.ncb;
  const double p2 = achromatic / vc.nbb;
  const double hueSin = std::sin(hueRadians);
  const double hueCos = std::cos(hueRadians);
  const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hueCos + 108.0 * t * hueSin);
  const double a = gamma * hueCos;
  const double b = gamma * hueSin;
  const Vec3 rgbA{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                  (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
  Vec3 rgbF{};
  for (int i = 0; i < 3; ++i) {
    // Inverts x = 400f / (f + 27.13) to f = 27.13x / (400 - x). Beyond 400 the quotient turns
    // negative, and the floor of 0 keeps the power below from returning NaN.
    const double base = std::max(0.0, 27.13 * std::abs(rgbA[i]) / (400.0 - std::abs(rgbA[i])));
    rgbF[i] = signum(rgbA[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42) / vc.rgbD[i];
  }
  return multiply(cam16RgbToXyz, rgbF);
}

bool inGamut(const Vec3& linear) {
  constexpr double tolerance = 0.01;
  return std::all_of(linear.begin(), linear.end(), [](double c) { return c >= -tolerance && c <= 100.0 + tolerance; });
}

// The linear sRGB colour of this hue and chroma whose Y is the target, found by adjusting J
// (Y grows about as J squared); none when it lies outside sRGB.
std::optional<Vec3> colourAtY(double hue, double chroma, double targetY, double startJ) {
  double j = startJ;
  for (int iteration = 0; iteration < 20 && j > 0; ++iteration) {
    const Vec3 xyz = xyzFromCam16(j, chroma, hue);
    const double y = xyz[1];
    // The gamut is tested only once Y has converged, since colours on the way there may lie
    // outside sRGB without the answer doing so.
    if (std::abs(y - targetY) < 0.002) {
      const Vec3 linear = multiply(xyzToLinearRgb, xyz);
      if (!inGamut(linear)) return std::nullopt;
      return linear;
    }
    if (y <= 0) return std::nullopt;
    // A Newton step for Y = kJ², whose slope is 2Y/J. With J = 40, Y = 10 and a target of 20, J
    // moves to 60.
    j -= (y - targetY) * j / (2.0 * y);
  }
  return std::nullopt;
}

}  // namespace

double yFromLstar(double lstar) {
  constexpr double kappa = 24389.0 / 27.0;
  const double ft = (lstar + 16.0) / 116.0;
  const double ft3 = ft * ft * ft;
  // Cubic above L* 8 and linear below it. L* 50 gives ft = 0.569 and a Y of about 18.4.
  return 100.0 * (ft3 > 216.0 / 24389.0 ? ft3 : (116.0 * ft - 16.0) / kappa);
}

double lstarFromY(double y) {
  const double normalized = y / 100.0;
  constexpr double epsilon = 216.0 / 24389.0;
  constexpr double kappa = 24389.0 / 27.0;
  // The two branches meet at L* 8, since kappa times epsilon is 216 / 27.
  return normalized <= epsilon ? kappa * normalized : 116.0 * std::cbrt(normalized) - 16.0;
}

double lstarFromArgb(QRgb argb) {
  return lstarFromY(xyzFromArgb(argb)[1]);
}

Hct Hct::fromArgb(QRgb argb) {
  const Vec3 xyz = xyzFromArgb(argb);
  const HueChroma cam = cam16FromXyz(xyz);
  // Tone comes from Y and not from CAM16's J, which is why toArgb has to search for J.
  return {cam.hue, cam.chroma, lstarFromY(xyz[1])};
}

QRgb Hct::toArgb() const {
  const double clampedTone = std::clamp(tone, 0.0, 100.0);
  const double targetY = yFromLstar(clampedTone);
  const int grey = delinearized(targetY);
  const QRgb achromatic = qRgb(grey, grey, grey);
  // Black and white are the only sRGB colours at the end tones, and without chroma the grey is
  // already exact, so no search is needed.
  if (chroma < 0.0001 || clampedTone < 0.0001 || clampedTone > 99.9999) return achromatic;
  const double h = sanitizedDegrees(hue);
  // Only a first guess for the search, for example J = 55 at tone 25.
  const double startJ = std::sqrt(clampedTone) * 11.0;
  if (const auto full = colourAtY(h, chroma, targetY, startJ)) return argbFromLinearRgb(*full);
  // The most colourful shade sRGB can show: bisect the chroma between grey and the asked one.
  double low = 0.0;
  // low is the highest chroma found to fit and high one that did not. After 24 halvings a range of
  // 84 is narrower than 0.00001.
  double high = chroma;
  std::optional<Vec3> best;
  for (int step = 0; step < 24; ++step) {
    const double middle = (low + high) / 2.0;
    if (const auto found = colourAtY(h, middle, targetY, startJ)) {
      best = found;
      low = middle;
    } else {
      high = middle;
    }
  }
  // If no tried chroma fitted, the grey of the same tone is returned, so the tone still holds.
  return best ? argbFromLinearRgb(*best) : achromatic;
}

}  // namespace kestrova::ui
