#pragma once

#include <QString>

class QHeaderView;
class QSplitter;
class QWidget;

namespace zk {

class ZkRegistry;

// Where a window opens and how its splitters and list columns stand: as the operator left them,
// kept per window in the per-user settings file; the first time, at a size that fits the screen.
class WindowPlacement {
public:
    WindowPlacement(ZkRegistry& registry, QString windowName)
        : registry_(registry), window_(std::move(windowName)) {}

    // Before the window is shown. False when nothing was remembered: the window is then given
    // `shareOfScreen` of the screen's free area (width and height), centred on it.
    bool restore(QWidget& window, double shareOfScreen) const;
    void restore(QSplitter& splitter) const;
    void restore(QHeaderView& header) const;

    void remember(const QWidget& window) const;
    void remember(const QSplitter& splitter) const;
    void remember(const QHeaderView& header) const;

private:
    QString key(const QString& part) const;

    ZkRegistry& registry_;
    QString window_;
};

}  // namespace zk
