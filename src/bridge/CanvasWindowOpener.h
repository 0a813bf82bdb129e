#pragma once

#include "bridge/CanvasViewController.h"

#include <QPointer>

#include <functional>

namespace quorvel::bridge {

// Opens the notebook canvas in a window of its own, one at a time: opening it again raises the open
// one. The window goes when it is closed, or with the opener. Main thread.
class CanvasWindowOpener {
public:
    static constexpr QSize kWindowSize{600, 780};

    explicit CanvasWindowOpener(std::function<CanvasServices()> services);
    ~CanvasWindowOpener();
    CanvasWindowOpener(const CanvasWindowOpener&) = delete;
    CanvasWindowOpener& operator=(const CanvasWindowOpener&) = delete;

    void open();
    CanvasViewController* window() const { return window_; }

private:
    std::function<CanvasServices()> services_;
    QPointer<CanvasViewController> window_;
};

} // namespace quorvel::bridge
