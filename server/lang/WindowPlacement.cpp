/*
 * Saves and restores a window's geometry, splitter states and list-header states as Base64 text in
 * the per-user registry, each under "Windows\<window name>\<part>". A restore leaves the widget as
 * it is when nothing was stored, except the window's own geometry, which then falls back to a
 * centred default.
 */
#include "lang/WindowPlacement.h"

#include "options/ZkRegistry.h"

#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QWidget>

namespace zk {
namespace {

QByteArray decoded(const QString& text) {
    return QByteArray::fromBase64(text.toLatin1());
}

QString encoded(const QByteArray& state) {
    return QString::fromLatin1(state.toBase64());
}

}  // namespace

QString WindowPlacement::key(const QString& part) const {
    // For window "Main" and part "Geometry", the key is Windows\Main\Geometry.
    return QStringLiteral("Windows\\") + window_ + u'\\' + part;
}

bool WindowPlacement::restore(QWidget& window, double shareOfScreen) const {
    const QByteArray geometry = decoded(registry_.RegReadString(key(QStringLiteral("Geometry"))));
    // Qt keeps a remembered window on a screen that is there now, and within it.
    if (!geometry.isEmpty() && window.restoreGeometry(geometry)) {
        return true;
    }
    const QScreen* screen = window.screen();
    if (!screen) {
        return false;
    }
    const QRect free = screen->availableGeometry();
    // Example: 0.8 of a 1600x900 free area gives 1280x720. That size is then raised to the minimum
    // size hint, cut to the free area, and centred on it.
    QSize size(int(free.width() * shareOfScreen), int(free.height() * shareOfScreen));
    size = size.expandedTo(window.minimumSizeHint()).boundedTo(free.size());
    window.setGeometry(QRect(free.center() - QPoint(size.width() / 2, size.height() / 2), size));
    // Returns false even though the window was placed, telling the caller nothing was remembered.
    return false;
}

void WindowPlacement::restore(QSplitter& splitter) const {
    const QByteArray state =
        decoded(registry_.RegReadString(key(splitter.objectName() + QStringLiteral("Splitter"))));
    if (!state.isEmpty()) {
        splitter.restoreState(state);
    }
}

void WindowPlacement::restore(QHeaderView& header) const {
    const QByteArray state = decoded(
        registry_.RegReadString(key(header.parent()->objectName() + QStringLiteral("Columns"))));
    if (!state.isEmpty()) {
        header.restoreState(state);
    }
}

void WindowPlacement::remember(const QWidget& window) const {
    registry_.RegWriteString(key(QStringLiteral("Geometry")), encoded(window.saveGeometry()));
}

void WindowPlacement::remember(const QSplitter& splitter) const {
    registry_.RegWriteString(key(splitter.objectName() + QStringLiteral("Splitter")),
                             encoded(splitter.saveState()));
}

void WindowPlacement::remember(const QHeaderView& header) const {
    registry_.RegWriteString(key(header.parent()->objectName() + QStringLiteral("Columns")),
                             encoded(header.saveState()));
}

}  // namespace zk
