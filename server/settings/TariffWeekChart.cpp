/*
 * Paints a TariffWeek as a widget of seven day rows. geometry() turns the present size and the
 * number of bands into one Geometry, and both paintEvent and tipAt work from it, so what is drawn
 * and what a tip names at a point agree. paintEvent draws the hour scale along the top, then for
 * each day its name, its hour stretches and one lane per band below them, and last the faint hour
 * lines over all of it. Every rectangle, hour or band, goes through drawStretch. showWeek swaps in
 * a new week and asks for a repaint.
 */
#include "settings/TariffWeekChart.h"

#include "lang/ZKlangutils.h"
#include "settings/TariffEditorModel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace zk {
namespace {

constexpr int kHours = 24;
constexpr double kGap = 3;  // between two days
// The share of a day's row that the hours take when strips run under them.
constexpr double kHoursShare = 0.6;

// A linear scan that returns the first stretch holding the minute, or null when none does, as for
// a minute outside every stretch of a band. The pointer points into the vector passed in.
const WeekStretch* stretchAt(const QVector<WeekStretch>& stretches, int minute) {
    for (const WeekStretch& s : stretches) {
        if (s.from <= minute && minute < s.to) {
            return &s;
        }
    }
    return nullptr;
}

}  // namespace

// TariffWeek is built only from a tariff, so the chart holds the week of a default TTarif until
// showWeek is called.
TariffWeekChart::TariffWeekChart(QWidget* parent) : QWidget(parent), week_(TTarif()) {
    setObjectName(QStringLiteral("chartTariffWeek"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TariffWeekChart::showWeek(TariffWeek week) {
    week_ = std::move(week);
    // Nothing is cached from the old week: geometry() is worked out again on every paint and tip.
    update();
}

QColor TariffWeekChart::colourOf(int variant) {
    // Hues run from 30 to 329, so none lies within 30 degrees of red. A step of 137 keeps
    // neighbours far apart: variant 0 is hue 30, 1 is 167, 2 is 304, 3 is 141.
    return QColor::fromHsv(30 + (variant * 137) % 300, 110, 235);
}

QSize TariffWeekChart::minimumSizeHint() const {
    // At least 12 pixels per hour, and per day one text line plus a gap above and below.
    return {kHours * 12, TariffWeek::kDays * (fontMetrics().height() + 2 * int(kGap))};
}

QSize TariffWeekChart::sizeHint() const {
    return {kHours * 30, TariffWeek::kDays * 3 * fontMetrics().height()};
}

// Left margin: the widest day name plus 8 pixels; top margin: one text line plus 2 for the hour
// scale.
TariffWeekChart::Geometry TariffWeekChart::geometry() const {
    int nameWidth = 0;
    for (int day = 1; day <= TariffWeek::kDays; ++day) {
        nameWidth =
            std::max(nameWidth, fontMetrics().horizontalAdvance(TariffEditorModel::dayName(day)));
    }
    Geometry g{};
    g.left = nameWidth + 8;
    g.top = fontMetrics().height() + 2;
    // Keeps 2 pixels free at the right edge.
    g.hourWidth = (width() - g.left - 2) / kHours;
    g.rowHeight = (height() - g.top) / TariffWeek::kDays;
    const qsizetype bands = week_.bands().size();
    // With no bands the hours take the whole row but its gap; otherwise 60%, and the rest is
    // shared among the lanes. Example: a 60-pixel row with two bands gives hours 57 × 0.6 = 34.2
    // and lanes (57 − 34.2) / 2 = 11.4 each.
    g.hoursHeight = (g.rowHeight - kGap) * (bands == 0 ? 1 : kHoursShare);
    g.stripHeight = bands == 0 ? 0 : (g.rowHeight - kGap - g.hoursHeight) / double(bands);
    return g;
}

void TariffWeekChart::drawStretch(QPainter& painter, const QRectF& area, int variant,
                                  const QString& text) const {
    const bool uncovered = variant < 0;
    const QColor red(Qt::red);
    painter.fillRect(area, uncovered ? palette().base().color() : colourOf(variant));
    if (uncovered) {
        painter.fillRect(area, QBrush(red, Qt::BDiagPattern));
    } else if (week_.tariff().variants[variant].hasCondition) {
        painter.fillRect(area, QBrush(QColor(0, 0, 0, 90), Qt::FDiagPattern));
    }
    painter.setPen(uncovered ? red : palette().mid().color());
    painter.drawRect(area);
    const QFontMetrics metrics = fontMetrics();
    // The text is drawn only when it fits whole, 2 pixels clear on each side and one line high;
    // otherwise the rectangle stays without text.
    if (metrics.horizontalAdvance(text) + 4 <= area.width() && metrics.height() <= area.height()) {
        painter.setPen(uncovered ? red : QColor(Qt::black));
        painter.drawText(area, Qt::AlignCenter, text);
    }
}

void TariffWeekChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QFontMetrics metrics = fontMetrics();
    const Geometry g = geometry();
    const TTarif& tariff = week_.tariff();

    // The hour scale: as many hours named as fit side by side.
    int step = 1;
    // The step grows 1, 2, 3, 4, 8, 16 until a label of "24" plus 6 pixels fits in step hours, or
    // the step reaches 12. Example: hours 10 pixels wide and "24" 14 wide need 20, so step 1 fails
    // and step 2 stops the loop.
    while (step < kHours / 2 &&
           step * g.hourWidth < metrics.horizontalAdvance(QStringLiteral("24")) + 6) {
        step = step < 4 ? step + 1 : step * 2;
    }
    painter.setPen(palette().text().color());
    for (int hour = 0; hour <= kHours; hour += step) {
        const QString text = QString::number(hour);
        const double x = g.xOf(hour * 60) - metrics.horizontalAdvance(text) / 2.0;
        // The clamp keeps "0" out of the name column and the last label inside the right edge.
        painter.drawText(
            QPointF(std::clamp(x, g.left, width() - 2.0 - metrics.horizontalAdvance(text)),
                    metrics.ascent()),
            text);
    }

    for (int day = 0; day < TariffWeek::kDays; ++day) {
        const double y = g.top + day * g.rowHeight;
        painter.setPen(palette().text().color());
        // The day name is centred on the hours part only, not on the lanes under it.
        painter.drawText(QRectF(4, y, g.left - 8, g.hoursHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         TariffEditorModel::dayName(day + 1));
        for (const WeekStretch& s : week_.hours(day)) {
            drawStretch(painter,
                        QRectF(g.xOf(s.from), y, g.xOf(s.to) - g.xOf(s.from), g.hoursHeight),
                        s.variant, TariffEditorModel::stretchText(tariff, s));
        }
        // A lane's place is the band's index in bands(); tipAt maps a point back the same way.
        for (int lane = 0; lane < week_.bands().size(); ++lane) {
            const TariffWeek::Band& band = week_.bands()[lane];
            const double laneTop = y + g.hoursHeight + lane * g.stripHeight;
            for (const WeekStretch& s : band.days[day]) {
                drawStretch(
                    painter,
                    QRectF(g.xOf(s.from), laneTop, g.xOf(s.to) - g.xOf(s.from), g.stripHeight),
                    band.variant, TariffEditorModel::bandText(tariff.variants[band.variant]));
            }
        }
    }

    // Drawn last and semi-transparent, so the hour lines show over both the stretches and the
    // strips, from below the scale to the bottom.
    painter.setPen(QColor(0, 0, 0, 40));
    for (int hour = 0; hour <= kHours; ++hour) {
        painter.drawLine(QPointF(g.xOf(hour * 60), g.top), QPointF(g.xOf(hour * 60), height()));
    }
}

bool TariffWeekChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // Every tooltip event is answered here, with the hint at the least, and marked as handled.
        QToolTip::showText(help->globalPos(), tipAt(help->pos()), this);
        return true;
    }
    return QWidget::event(event);
}

QString TariffWeekChart::tipAt(const QPoint& point) const {
    const Geometry g = geometry();
    // floor rather than a cast, so a point above or left of the grid goes negative and gets the
    // hint: 3 pixels above the top gives −0.05, floor −1, where a cast would give 0, Monday.
    const int day = int(std::floor((point.y() - g.top) / g.rowHeight));
    // Example: left 50, hour width 20, x 95 gives 45 / 20 × 60 = 135, which is 2:15.
    const int minute = int(std::floor((point.x() - g.left) / g.hourWidth * 60));
    const QString hint = Translate(QStringLiteral("TariffWeekHint"));
    if (day < 0 || day >= TariffWeek::kDays || minute < 0 || minute >= TariffWeek::kMinutesPerDay) {
        return hint;
    }
    const TTarif& tariff = week_.tariff();
    const double inRow = point.y() - g.top - day * g.rowHeight;
    if (inRow < g.hoursHeight) {
        const WeekStretch* s = stretchAt(week_.hours(day), minute);
        if (s) {
            // Uncovered time has no variant, so its tip gets an empty name.
            const QString name = s->variant < 0 ? QString() : tariff.variants[s->variant].name;
            return TariffEditorModel::stretchTip(day + 1, *s,
                                                 TariffEditorModel::stretchText(tariff, *s), name);
        }
        return hint;
    }
    // With no bands stripHeight is 0 and the lane is −1. A point in the gap at the foot of a row
    // gives a lane past the last one; both fall through to the hint.
    const int lane = g.stripHeight > 0 ? int((inRow - g.hoursHeight) / g.stripHeight) : -1;
    if (lane >= 0 && lane < week_.bands().size()) {
        const TariffWeek::Band& band = week_.bands()[lane];
        if (const WeekStretch* s = stretchAt(band.days[day], minute)) {
            return TariffEditorModel::stretchTip(
                day + 1, *s, TariffEditorModel::bandText(tariff.variants[band.variant]), {});
        }
    }
    return hint;
}

}  // namespace zk
