#include "platform/contrast.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor mixed(const QColor &from, const QColor &to, double t) {
    const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()));
}

// The least mix of `color` towards `target` (black or white) that reaches `minimum` against
// `background`; none when even `target` itself does not.
std::optional<std::pair<double, QColor>> leastMix(const QColor &color, const QColor &target,
                                                  const QColor &background, double minimum) {
    if (contrastRatio(target, background) < minimum) return std::nullopt;
    // The luminance moves monotonically towards the target's, and the target is on the far
    // side of the background from where the mix must go, so the ratio grows with the mix
    // once it is past the background: search the least mix in 1/255 steps.
    int lo = 0, hi = 255;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const QColor c = mixed(color, target, mid / 255.0);
        const bool pastBackground = target == QColor(Qt::black)
                                        ? relativeLuminance(c) <= relativeLuminance(background)
                                        : relativeLuminance(c) >= relativeLuminance(background);
        if (pastBackground && contrastRatio(c, background) >= minimum)
            hi = mid;
        else
            lo = mid + 1;
    }
    return std::make_pair(lo / 255.0, mixed(color, target, lo / 255.0));
}

} // namespace

double relativeLuminance(const QColor &color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor &a, const QColor &b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &color, const QColor &background, double minimum) {
    const QColor rgb = color.toRgb();
    if (contrastRatio(rgb, background) >= minimum) return rgb;
    const auto darker = leastMix(rgb, QColor(Qt::black), background, minimum);
    const auto lighter = leastMix(rgb, QColor(Qt::white), background, minimum);
    if (darker && (!lighter || darker->first <= lighter->first)) return darker->second;
    if (lighter) return lighter->second;
    return blackOrWhiteOn(background);
}

QColor blackOrWhiteOn(const QColor &background) {
    return contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background)
               ? QColor(Qt::black)
               : QColor(Qt::white);
}

QColor bodyTextOn(const QColor &color, const QColor &background) {
    return contrastRatio(color, background) >= kBodyTextContrast ? color.toRgb()
                                                                 : blackOrWhiteOn(background);
}
