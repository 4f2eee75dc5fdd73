/*
 * Turns ReportChartData into HTML with inline SVG pictures: drawReportCharts wraps four figures,
 * the occupancy grid, money by step, computers and operators, in one div, each with a translated
 * heading or a "none" paragraph when it has no data. The Svg helper appends elements to a byte
 * buffer as they are drawn, so each picture's height is computed before drawing starts. Texts from
 * data or translations pass through escaped before they enter the markup. The computer and
 * operator pictures both go through twoBarPicture, which scales each column of bars to its own
 * largest value.
 */
#include "reports/ReportChartSvg.h"

#include "lang/ZKlangutils.h"
#include "reports/XmlText.h"

#include <algorithm>
#include <cmath>

namespace zk {
namespace {

// Every picture is this many pixels wide; heights follow from the number of rows.
constexpr int kWidth = 730;
constexpr int kRowHeight = 16;
constexpr int kHeader = 18;
constexpr int kLegend = 24;
// The share of a money step's slot its bar fills; the rest is split as margin on both sides.
constexpr double kBarShare = 0.7;

constexpr char kBusyColour[] = "#3b6fb6";
constexpr char kTimeColour[] = "#3b6fb6";
constexpr char kGoodsColour[] = "#e0a030";
constexpr char kAccountsColour[] = "#5aa05a";
constexpr char kCashColour[] = "#5aa05a";
constexpr char kEarlyStopColour[] = "#c0504d";
constexpr char kOwedColour[] = "#8064a2";
constexpr char kCorrectionColour[] = "#e0a030";
constexpr char kQuietColour[] = "#888888";

QByteArray escaped(const QString& text) {
    QByteArray out;
    appendXmlEscaped(out, text.toUtf8());
    return out;
}

// One decimal for coordinates and two for money, as the callers choose.
QByteArray fixed(double value, int decimals) {
    return QByteArray::number(value, 'f', decimals);
}

QByteArray percent(double share) {
    // Rounded to a whole percent: 0.456 gives "46%".
    return QByteArray::number(std::lround(share * 100)) + '%';
}

// White for an idle hour to a deep blue for a full one.
QByteArray shade(double share) {
    // Shares above 1 draw as full and shares below 0 as idle.
    const double s = std::clamp(share, 0.0, 1.0);
    // Each channel moves linearly from 255 to the full colour's value: share 0.5 gives
    // rgb(132,152,181).
    const auto channel = [s](int full) { return int(std::lround(255 + (full - 255) * s)); };
    return "rgb(" + QByteArray::number(channel(8)) + ',' + QByteArray::number(channel(48)) + ',' +
           QByteArray::number(channel(107)) + ')';
}

// One picture: an SVG element of a known size, written as it is drawn.
class Svg {
public:
    // The viewBox equals the width and height, so coordinates are pixels; label becomes the
    // aria-label, escaped.
    Svg(int height, const QString& label) {
        out_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"zk-chart\" width=\"" +
               QByteArray::number(kWidth) + "\" height=\"" + QByteArray::number(height) +
               "\" viewBox=\"0 0 " + QByteArray::number(kWidth) + ' ' + QByteArray::number(height) +
               "\" role=\"img\" aria-label=\"" + escaped(label) +
               "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"10\">\n";
    }

    void rect(double x, double y, double width, double height, const QByteArray& fill,
              const QByteArray& title = {}) {
        // Negative sizes are clamped to 0, since SVG treats a negative width or height as an
        // error.
        out_ += "<rect x=\"" + fixed(x, 1) + "\" y=\"" + fixed(y, 1) + "\" width=\"" +
                fixed(std::max(width, 0.0), 1) + "\" height=\"" + fixed(std::max(height, 0.0), 1) +
                "\" fill=\"" + fill + '"';
        // A title child gives the element a tooltip; title must already be escaped.
        out_ += title.isEmpty() ? QByteArray("/>\n") : "><title>" + title + "</title></rect>\n";
    }

    void text(double x, double y, const QByteArray& escapedText, const char* anchor = "start",
              const char* colour = "#000000") {
        out_ += "<text x=\"" + fixed(x, 1) + "\" y=\"" + fixed(y, 1) + "\" text-anchor=\"" +
                anchor + "\" fill=\"" + colour + "\">" + escapedText + "</text>\n";
    }

    void line(double x1, double y1, double x2, double y2) {
        out_ += "<line x1=\"" + fixed(x1, 1) + "\" y1=\"" + fixed(y1, 1) + "\" x2=\"" +
                fixed(x2, 1) + "\" y2=\"" + fixed(y2, 1) + "\" stroke=\"#555555\"/>\n";
    }

    // Coloured squares with their names in one line from x.
    void legend(double y, std::initializer_list<std::pair<const char*, const QString*>> items,
                double x = 0) {
        for (const auto& [colour, name] : items) {
            rect(x, y - 9, 10, 10, colour);
            text(x + 14, y, escaped(*name));
            // The next item starts after an estimate of 7 pixels per character plus the square and
            // a gap: a 4-character name moves x by 52.
            x += 24 + 7 * double(name->size());
        }
    }

    QByteArray finish() { return out_ + "</svg>\n"; }

private:
    QByteArray out_;
};

QByteArray figure(const QString& title, const QByteArray& picture) {
    // The style asks printed pages not to break inside the figure.
    return "<div class=\"zk-figure\" style=\"page-break-inside: avoid; break-inside: avoid\">\n"
           "<h2>" +
           escaped(title) + "</h2>\n" + picture + "</div>\n";
}

QByteArray nothing(const ReportChartTexts& texts) {
    return "<p class=\"none\">" + escaped(texts.none) + "</p>\n";
}

QByteArray occupancyPicture(const std::vector<OccupancyRow>& rows, const QString& label) {
    constexpr double labelWidth = 100, cell = 24, cellHeight = 14, meanWidth = 50;
    // Seven rows give a height of 18 + 7 * 14 + 24 + 8 = 148.
    const int height = int(kHeader + rows.size() * cellHeight + kLegend + 8);
    Svg svg(height, label);
    for (int hour = 0; hour < 24; ++hour) {
        // Hour numbers are centred over their cells, 6 pixels above the first row.
        svg.text(labelWidth + hour * cell + cell / 2, kHeader - 6, QByteArray::number(hour),
                 "middle");
    }
    double y = kHeader;
    for (const OccupancyRow& row : rows) {
        svg.text(labelWidth - 6, y + cellHeight - 3, escaped(row.label), "end");
        double busy = 0, capacity = 0;
        for (size_t hour = 0; hour < 24; ++hour) {
            const double x = labelWidth + double(hour) * cell;
            // An hour with no capacity draws no cell, which also keeps the share from dividing by
            // zero.
            if (row.capacity[hour] <= 0) {
                continue;
            }
            const double share = row.busy[hour] / row.capacity[hour];
            svg.rect(x + 0.5, y + 0.5, cell - 1, cellHeight - 1, shade(share),
                     escaped(row.label) + ' ' + QByteArray::number(qulonglong(hour)) + ":00 " +
                         percent(share));
            busy += row.busy[hour];
            capacity += row.capacity[hour];
        }
        // The mean at the row's end weighs hours by capacity: busy 30 of 60 and 60 of 60 give 90 /
        // 120 = 75%, not the mean of 50% and 100%.
        if (capacity > 0) {
            svg.text(labelWidth + 24 * cell + meanWidth - 4, y + cellHeight - 3,
                     percent(busy / capacity), "end");
        }
        y += cellHeight;
    }
    const double legendY = y + kLegend - 6;
    // Five legend swatches for 0%, 25%, 50%, 75% and 100%, three cells apart.
    for (int step = 0; step <= 4; ++step) {
        const double x = labelWidth + step * 3 * cell;
        svg.rect(x, legendY - 9, 10, 10, shade(step / 4.0));
        svg.text(x + 14, legendY, percent(step / 4.0));
    }
    return svg.finish();
}

QByteArray moneyPicture(const std::vector<MoneyStep>& steps, const ReportChartTexts& texts,
                        const QByteArray& unit) {
    constexpr double left = 90, plotWidth = kWidth - left - 10, plotHeight = 200, top = 10;
    // up becomes the tallest stack of positive parts and down the deepest stack of negative parts
    // over all steps.
    double up = 0, down = 0;
    for (const MoneyStep& step : steps) {
        double positive = 0, negative = 0;
        for (const double value : {step.time, step.goods, step.accounts}) {
            (value > 0 ? positive : negative) += value;
        }
        up = std::max(up, positive);
        down = std::max(down, -negative);
    }
    // The scale fits both into the 200-pixel plot: up 300 and down 100 give 0.5 pixels per unit
    // and a zero line at 10 + 150 = 160; with every step zero the scale is 0.
    const double scale = up + down > 0 ? plotHeight / (up + down) : 0;
    const double zero = top + up * scale;
    const int height = int(top + plotHeight + kHeader + kLegend + 8);
    Svg svg(height, texts.money);
    svg.text(left - 6, top + 8, fixed(up, 2) + unit, "end");
    svg.text(left - 6, zero + 4, "0", "end");
    // The lower axis label appears only when some step goes below zero.
    if (down > 0) {
        svg.text(left - 6, top + plotHeight, '-' + fixed(down, 2) + unit, "end");
    }
    svg.line(left, zero, left + plotWidth, zero);
    svg.line(left, top, left, top + plotHeight);
    // The 630-pixel plot is split among the steps; with no steps the loop below draws nothing.
    const double slot = steps.empty() ? plotWidth : plotWidth / double(steps.size());
    // Every so many steps a label, so that the labels never run into each other.
    qsizetype longestLabel = 0;
    for (const MoneyStep& step : steps) {
        longestLabel = std::max(longestLabel, step.label.size());
    }
    // A longest label of 10 characters needs about 70 pixels; with 30 steps the slot is 21 pixels,
    // so every fourth step is labelled.
    const size_t labelEvery =
        std::max<size_t>(1, size_t(std::ceil((6.0 * double(longestLabel) + 10) / slot)));
    for (size_t i = 0; i < steps.size(); ++i) {
        const MoneyStep& step = steps[i];
        // The bar is centred in its slot.
        const double x = left + double(i) * slot + slot * (1 - kBarShare) / 2;
        double above = zero, below = zero;
        const std::pair<double, const char*> parts[] = {
            {step.time, kTimeColour}, {step.goods, kGoodsColour}, {step.accounts, kAccountsColour}};
        const QString* names[] = {&texts.time, &texts.goods, &texts.accounts};
        for (size_t p = 0; p < 3; ++p) {
            const auto& [value, colour] = parts[p];
            // Zero parts are skipped so they leave no empty rect or tooltip.
            if (value == 0) {
                continue;
            }
            const double length = std::abs(value) * scale;
            // Positive parts stack upward from the zero line, each rect starting at the new top;
            // negative parts stack downward, each starting where the previous negative part ended.
            const double y = value > 0 ? (above -= length) : below;
            if (value < 0) {
                below += length;
            }
            svg.rect(
                x, y, slot * kBarShare, length, colour,
                escaped(step.label) + ": " + escaped(*names[p]) + ' ' + fixed(value, 2) + unit);
        }
        if (i % labelEvery == 0) {
            svg.text(x + slot * kBarShare / 2, top + plotHeight + 14, escaped(step.label),
                     "middle");
        }
    }
    svg.legend(top + plotHeight + kHeader + kLegend - 4,
               {{kTimeColour, &texts.time},
                {kGoodsColour, &texts.goods},
                {kAccountsColour, &texts.accounts}},
               left);
    return svg.finish();
}

// Rows of names with two bars each, one per heading, each scaled to its own largest value.
struct TwoBarRow {
    QByteArray name;
    bool quiet;
    double first;
    QByteArray firstText;
    std::vector<std::pair<double, const char*>> second;  // stacked parts
    QByteArray secondText;
};

QByteArray twoBarPicture(const std::vector<TwoBarRow>& rows, const QString& label, double nameWidth,
                         const QString& firstHeading, const char* firstColour,
                         const QString& secondHeading,
                         std::initializer_list<std::pair<const char*, const QString*>> legend) {
    // Each of the two panels takes half of what the names leave, and a bar may reach 110 pixels
    // less than its panel, leaving room for its value text: with names 60 wide, panels are 335 and
    // bars up to 225.
    const double panel = (kWidth - nameWidth) / 2, bar = panel - 110;
    double firstMax = 0, secondMax = 0;
    for (const TwoBarRow& row : rows) {
        // Lengths use magnitudes, so a negative value draws a bar as long as the positive one.
        firstMax = std::max(firstMax, std::abs(row.first));
        double stacked = 0;
        for (const auto& part : row.second) {
            stacked += std::abs(part.first);
        }
        secondMax = std::max(secondMax, stacked);
    }
    // A picture without legend items leaves out the legend's height.
    const bool withLegend = legend.size() > 0;
    const int height = int(kHeader + rows.size() * kRowHeight + (withLegend ? kLegend : 0) + 8);
    Svg svg(height, label);
    svg.text(nameWidth, kHeader - 6, escaped(firstHeading));
    svg.text(nameWidth + panel, kHeader - 6, escaped(secondHeading));
    double y = kHeader;
    for (const TwoBarRow& row : rows) {
        // Quiet rows draw their name and values in grey.
        const char* ink = row.quiet ? kQuietColour : "#000000";
        svg.text(nameWidth - 6, y + kRowHeight - 4, row.name, "end", ink);
        const double firstLength = firstMax > 0 ? std::abs(row.first) / firstMax * bar : 0;
        svg.rect(nameWidth, y + 3, firstLength, kRowHeight - 5, firstColour);
        svg.text(nameWidth + firstLength + 4, y + kRowHeight - 4, row.firstText, "start", ink);
        double x = nameWidth + panel;
        for (const auto& [value, colour] : row.second) {
            // Stacked parts share the second column's scale, so the longest stack reaches the full
            // bar length.
            const double length = secondMax > 0 ? std::abs(value) / secondMax * bar : 0;
            svg.rect(x, y + 3, length, kRowHeight - 5, colour);
            x += length;
        }
        // The value text follows the end of the stack.
        svg.text(x + 4, y + kRowHeight - 4, row.secondText, "start", ink);
        y += kRowHeight;
    }
    if (withLegend) {
        svg.legend(y + kLegend - 6, legend, nameWidth);
    }
    return svg.finish();
}

QByteArray computersPicture(const std::map<int, ComputerUse>& computers,
                            const ReportChartTexts& texts, const QByteArray& unit) {
    std::vector<TwoBarRow> rows;
    for (const auto& [number, use] : computers) {
        // A computer with neither minutes nor cash is drawn quiet.
        const bool idle = use.minutes == 0 && use.cash == 0;
        // The first bar is scaled by minutes but labelled in hours: 90 minutes shows "1.5".
        rows.push_back({QByteArray::number(number),
                        idle,
                        use.minutes,
                        fixed(use.minutes / 60, 1),
                        {{use.cash, kCashColour}},
                        fixed(use.cash, 2) + unit});
    }
    // No legend: the second column has a single part.
    return twoBarPicture(rows, texts.computers, 60, texts.hoursInUse, kBusyColour, texts.cash, {});
}

QByteArray operatorsPicture(const std::map<QString, OperatorMoney>& operators,
                            const ReportChartTexts& texts, const QByteArray& unit) {
    std::vector<TwoBarRow> rows;
    for (const auto& [login, money] : operators) {
        // The text beside the stack is the signed sum of the three amounts, while the bars draw
        // their magnitudes.
        const double outside = money.earlyStop + money.owed + money.correction;
        // Logins are escaped here because twoBarPicture writes row.name as it is.
        rows.push_back({escaped(login),
                        false,
                        money.cash,
                        fixed(money.cash, 2) + unit,
                        {{money.earlyStop, kEarlyStopColour},
                         {money.owed, kOwedColour},
                         {money.correction, kCorrectionColour}},
                        fixed(outside, 2) + unit});
    }
    return twoBarPicture(rows, texts.operators, 140, texts.cash, kCashColour, texts.outside,
                         {{kEarlyStopColour, &texts.earlyStop},
                          {kOwedColour, &texts.owed},
                          {kCorrectionColour, &texts.correction}});
}

}  // namespace

ReportChartTexts ReportChartTexts::translated() {
    return {Translate("repChartOccupancy"),  Translate("repChartMoney"),
            Translate("repChartComputers"),  Translate("repChartOperators"),
            Translate("repChartTime"),       Translate("repChartGoods"),
            Translate("repChartAccounts"),   Translate("repChartHoursInUse"),
            Translate("repChartCash"),       Translate("repChartOutside"),
            Translate("repChartEarlyStop"),  Translate("repChartOwed"),
            Translate("repChartCorrection"), Translate("repChartNone")};
}

QByteArray drawReportCharts(const ReportChartData& data, const ReportChartTexts& texts,
                            const QByteArray& currency) {
    // The unit starts with a non-breaking space reference so an amount and its currency stay on
    // one line.
    const QByteArray unit = "&#160;" + escaped(QString::fromUtf8(currency));
    QByteArray out = "<div class=\"zk-charts\">\n";
    // The occupancy grid decides whether the period has data: without its rows neither the grid
    // nor the money picture is drawn, even when money steps exist.
    const bool period = !data.occupancy().empty();
    out += figure(texts.occupancy,
                  period ? occupancyPicture(data.occupancy(), texts.occupancy) : nothing(texts));
    out += figure(texts.money, period ? moneyPicture(data.money(), texts, unit) : nothing(texts));
    // The computer and operator pictures are drawn whenever their maps have entries.
    out += figure(texts.computers, data.computers().empty()
                                       ? nothing(texts)
                                       : computersPicture(data.computers(), texts, unit));
    out += figure(texts.operators, data.operators().empty()
                                       ? nothing(texts)
                                       : operatorsPicture(data.operators(), texts, unit));
    return out + "</div>\n";
}

}  // namespace zk
