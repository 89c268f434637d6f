/*
 * Turns a finished simulation result into one SVG document held in a string, with a win histogram
 * above a curve of the running return. The entry point writes the frame and title, then appends
 * what each panel function returns; a panel learns its vertical place only from the `top` it is
 * given. Both panels build their output from the same small helpers for numbers, text and lines,
 * and share the layout constants, so changing a constant moves both. The result is only read, and
 * no state is kept between calls.
 */
#include "game/outcome/SimulationPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr double kWidth = 900.0;
constexpr double kPanelHeight = 320.0;
constexpr double kLeft = 80.0;
constexpr double kRight = 30.0;
constexpr double kTop = 50.0;
constexpr double kGap = 90.0;

// Text that does not fit the 64-byte buffer is cut off by snprintf, not overrun.
std::string number(double value, int decimals = 1) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string text(double x, double y, const std::string& content, const char* anchor = "middle",
                 int size = 12) {
    // Content is escaped here, so callers pass it raw; escaping it beforehand would show the
    // entities as text. The anchor is inserted as it is.
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-size=\"" +
           std::to_string(size) + "\" text-anchor=\"" + anchor + "\">" + escapeMarkup(content) +
           "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, const char* colour, double width = 1.0,
                 const char* dash = nullptr) {
    std::string svg = "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" +
                      number(x2) + "\" y2=\"" + number(y2) + "\" stroke=\"" + colour +
                      "\" stroke-width=\"" + number(width) + "\"";
    if (dash) {
        svg += std::string(" stroke-dasharray=\"") + dash + "\"";
    }
    return svg + "/>\n";
}

// Win-per-bet histogram: bins of a tenth of a decade, bar height log10(count + 1).
std::string distributionPanel(const SimulationResult& result, double top) {
    const auto ratios = result.storage.getCombinedOutputData().winResults.sortedRatios();
    const double plotWidth = kWidth - kLeft - kRight;
    std::string svg = text(kWidth / 2, top - 15, "Distribution of win per bet (log scale)");
    svg += line(kLeft, top + kPanelHeight, kWidth - kRight, top + kPanelHeight, "black");
    svg += line(kLeft, top, kLeft, top + kPanelHeight, "black");
    if (ratios.empty()) {
        return svg + text(kWidth / 2, top + kPanelHeight / 2, "no wins");
    }
    std::map<int, long long> bins;
    for (const auto& [ratio, count] : ratios) {
        // The ratio must be above zero for its logarithm to give a bin. floor, unlike a plain
        // cast, also rounds negative values down: 2.5 gives 3.98 and bin 3, while 0.5 gives -3.01
        // and bin -4.
        bins[static_cast<int>(std::floor(std::log10(ratio) * 10.0))] += count;
    }
    // The axis starts at x0.1 or lower and covers at least 11 bins, so at least one decade mark
    // falls on it even when the wins share a single bin.
    const int first = std::min(bins.begin()->first, -10);
    const int last = std::max(bins.rbegin()->first, first + 10);
    long long maxCount = 0;
    for (const auto& [bin, count] : bins) {
        maxCount = std::max(maxCount, count);
    }
    // Adding 1 keeps a count of 1 visible and the divisor above zero. With a largest count of 999
    // the scale is 320 / 3, so a count of 1 is about 32 units high and 99 about 213.
    const double yScale = kPanelHeight / std::log10(static_cast<double>(maxCount) + 1.0);
    const double binWidth = plotWidth / static_cast<double>(last - first + 1);
    for (const auto& [bin, count] : bins) {
        const double height = std::log10(static_cast<double>(count) + 1.0) * yScale;
        const double x = kLeft + static_cast<double>(bin - first) * binWidth;
        // SVG y grows downwards, so a bar starts its own height above the baseline. Bars are a
        // unit narrower than their bin to leave a gap, but at least one unit wide.
        svg += "<rect x=\"" + number(x) + "\" y=\"" + number(top + kPanelHeight - height) +
               "\" width=\"" + number(std::max(binWidth - 1.0, 1.0)) + "\" height=\"" +
               number(height) + "\" fill=\"#3a7bd5\"/>\n";
    }
    // Dividing by 10.0 and rounding up finds the first whole decade on the axis: a first bin of
    // -15 gives decade -1, drawn at bin -10 and labelled x0.1.
    for (int decade = static_cast<int>(std::ceil(first / 10.0)); decade * 10 <= last; ++decade) {
        const double x = kLeft + static_cast<double>(decade * 10 - first) * binWidth;
        svg += line(x, top + kPanelHeight, x, top + kPanelHeight + 5, "black");
        std::string label(1, 'x');
        label += number(std::pow(10.0, decade), decade < 0 ? -decade : 0);
        svg += text(x, top + kPanelHeight + 18, label);
    }
    for (long long tick = 1; tick <= maxCount; tick *= 10) {
        // Uses the same count + 1 scale as the bars, so ticks and bar tops line up.
        const double y = top + kPanelHeight - std::log10(static_cast<double>(tick) + 1.0) * yScale;
        svg += line(kLeft - 5, y, kLeft, y, "black");
        svg += text(kLeft - 8, y + 4, std::to_string(tick), "end", 10);
    }
    svg += text(kWidth / 2, top + kPanelHeight + 38, "win / bet");
    return svg;
}

std::string runningRtpPanel(const SimulationResult& result, double top) {
    const auto& points = result.runningRtp;
    std::string svg = text(kWidth / 2, top - 15, "Running return to player");
    svg += line(kLeft, top + kPanelHeight, kWidth - kRight, top + kPanelHeight, "black");
    svg += line(kLeft, top, kLeft, top + kPanelHeight, "black");
    if (points.empty()) {
        return svg + text(kWidth / 2, top + kPanelHeight / 2, "no spins");
    }
    const double finalRtp = result.storage.getRtpInPercents();
    // Starting from the final figure keeps its dashed line inside the panel.
    double low = finalRtp;
    double high = finalRtp;
    for (const auto& p : points) {
        low = std::min(low, p.rtp);
        high = std::max(high, p.rtp);
    }
    // The minimum of 0.5 keeps the range above zero for a flat curve, which the division in `y`
    // needs: points all at 96 give an axis from 95.5 to 96.5.
    const double margin = std::max((high - low) * 0.1, 0.5);
    low -= margin;
    high += margin;
    // Takes the last point as the largest, so points must be in ascending order and end above
    // zero.
    const double maxSpins = static_cast<double>(points.back().paidSpins);
    const double plotWidth = kWidth - kLeft - kRight;
    auto x = [&](double spins) { return kLeft + spins / maxSpins * plotWidth; };
    auto y = [&](double rtp) {
        return top + kPanelHeight - (rtp - low) / (high - low) * kPanelHeight;
    };
    std::string path = "<polyline fill=\"none\" stroke=\"#d53a3a\" stroke-width=\"1.5\" points=\"";
    for (const auto& p : points) {
        path += number(x(static_cast<double>(p.paidSpins))) + "," + number(y(p.rtp)) + " ";
    }
    svg += path + "\"/>\n";
    svg += line(kLeft, y(finalRtp), kWidth - kRight, y(finalRtp), "gray", 1.0, "4,3");
    svg += text(kWidth - kRight, y(finalRtp) - 5, number(finalRtp, 2) + " %", "end", 11);
    for (int i = 0; i <= 4; ++i) {
        const double rtp = low + (high - low) * i / 4.0;
        svg += text(kLeft - 8, y(rtp) + 4, number(rtp, 2) + " %", "end", 10);
        const double spins = maxSpins * i / 4.0;
        svg += text(x(spins), top + kPanelHeight + 18, number(spins, 0));
    }
    svg += text(kWidth / 2, top + kPanelHeight + 38, "paid spins");
    return svg;
}

}  // namespace

std::string simulationPlotSvg(const SimulationResult& result, const std::string& title) {
    const double height = kTop + 2 * kPanelHeight + kGap + 60;
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(kWidth, 0) +
           "\" height=\"" + number(height, 0) + "\" font-family=\"sans-serif\">\n";
    // Painted first because later SVG elements cover earlier ones.
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += text(kWidth / 2, 22, title, "middle", 15);
    svg += distributionPanel(result, kTop + 10);
    // The gap must hold the upper panel's labels, 38 units below its axis, and this panel's
    // heading, 15 above its top.
    svg += runningRtpPanel(result, kTop + 10 + kPanelHeight + kGap);
    svg += "</svg>\n";
    return svg;
}

std::string escapeMarkup(const std::string& text) {
    std::string out;
    // Each input character is handled once, so the ampersands of inserted entities are not escaped
    // again. Single quotes pass unchanged, so the output suits double-quoted attributes only.
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}
