#pragma once

#include "settings/TariffWeek.h"

#include <QWidget>

class QPainter;

namespace zk {

// A tariff's week as seven rows of 24 hours, Monday on top. Each stretch has the colour of the
// variant that prices an hour started there and shows its price per hour; a variant with a
// condition is hatched, and time no variant covers is hatched red and says so. Under the days
// runs a strip for each packet where it is on sale and for each variant with a condition where
// a session long enough for it gets that variant.
class TariffWeekChart : public QWidget {
    Q_OBJECT
public:
    explicit TariffWeekChart(QWidget* parent);

    void showWeek(TariffWeek week);
    // The colour of a variant by its place in the tariff; never the red of uncovered time.
    static QColor colourOf(int variant);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Where the parts of the chart lie at its present size.
    struct Geometry {
        double left;
        double top;
        double hourWidth;
        double rowHeight;
        double hoursHeight;
        double stripHeight;
        double xOf(int minute) const { return left + minute * hourWidth / 60; }
    };
    Geometry geometry() const;
    void drawStretch(QPainter& painter, const QRectF& area, int variant, const QString& text) const;
    // What a tip at that point says: the stretch or band under it, else how to read the chart.
    QString tipAt(const QPoint& point) const;

    TariffWeek week_;
};

}  // namespace zk
