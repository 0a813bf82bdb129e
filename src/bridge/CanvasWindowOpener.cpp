#include "bridge/CanvasWindowOpener.h"

namespace quorvel::bridge {

CanvasWindowOpener::CanvasWindowOpener(std::function<CanvasServices()> services) : services_(std::move(services)) {}

CanvasWindowOpener::~CanvasWindowOpener()
{
    // A window of no parent: it would outlive the services it was made with.
    delete window_.data();
}

void CanvasWindowOpener::open()
{
    if (!window_) {
        window_ = new CanvasViewController(services_());
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->resize(kWindowSize);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

} // namespace quorvel::bridge
