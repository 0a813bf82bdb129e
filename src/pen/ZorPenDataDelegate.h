#pragma once

#include "pen/Dot.h"
#include "pen/PenTransport.h"
#include "pen/ZorPenMessage.h"

#include <memory>

namespace quorvel::pen {

// The receiver of everything one pen's parser learns. Called synchronously on the pen's parsing
// queue; it must return without blocking and hop to the main thread itself before touching views.
// `controller` is the pen's transport, or null once it is gone.
class ZorPenDataDelegate {
public:
    virtual ~ZorPenDataDelegate() = default;

    virtual void penDot(const Dot& dot, PenConnectingType connectingType,
                        const std::shared_ptr<PenTransport>& controller) = 0;
    virtual void handlePenMessage(const ZorPenMessage& message, PenConnectingType connectingType,
                                  const std::shared_ptr<PenTransport>& controller) = 0;
    virtual void penHoverDot(const Dot& dot, PenConnectingType connectingType,
                             const std::shared_ptr<PenTransport>& controller) = 0;
};

} // namespace quorvel::pen
