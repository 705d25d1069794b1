/*
 * Gives Delta T in seconds for a decimal year by picking one of eight polynomial pieces, each in
 * years from its own origin; outside 1860 to 2150 it throws std::out_of_range.
 */
#include "data/calculator/solarterms/DeltaT.h"

#include <stdexcept>
#include <string>

namespace solarterms {

double deltaTSeconds(double y)
{
    if (y < 1860 || y > 2150)
        throw std::out_of_range("Delta T is only tabulated from 1860 to 2150, not for " + std::to_string(y));
    // Each bound is exclusive, so a boundary year takes the next piece: 1900 gives t = 0 there,
    // hence -2.79.
    if (y < 1900) {
        const double t = y - 1860;
        return 7.62 + 0.5737 * t - 0.251754 * t * t + 0.01680668 * t * t * t - 0.0004473624 * t * t * t * t
            + t * t * t * t * t / 233174.0;
    }
    if (y < 1920) {
        const double t = y - 1900;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * t * t * t * t;
    }
    if (y < 1941) {
        const double t = y - 1920;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
    }
    if (y < 1961) {
        const double t = y - 1950;
        return 29.07 + 0.407 * t - t * t / 233.0 + t * t * t / 2547.0;
    }
    if (y < 1986) {
        const double t = y - 1975;
        return 45.45 + 1.067 * t - t * t / 260.0 - t * t * t / 718.0;
    }
    if (y < 2005) {
        const double t = y - 2000;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t + 0.000651814 * t * t * t * t
            + 0.00002373599 * t * t * t * t * t;
    }
    if (y < 2050) {
        const double t = y - 2000;
        return 62.92 + 0.32217 * t + 0.005589 * t * t;
    }
    // Beyond 2050 the fit is quadratic in centuries from 1820: 2050 gives u = 2.3, so -20 + 169.28
    // - 56.28 = 93.0 s.
    const double u = (y - 1820) / 100.0;
    return -20 + 32 * u * u - 0.5628 * (2150 - y);
}

} // namespace solarterms
