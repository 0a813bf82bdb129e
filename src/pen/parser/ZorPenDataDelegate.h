#pragma once

#include "pen/wire/Dot.h"
#include "pen/parser/PenTransport.h"
#include "pen/parser/ZorPenMessage.h"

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

    // One chunk of stored strokes (reported as OFFLINE_DATA_SEND_SUCCESS). The answer goes back to
    // the pen: false makes it a failed chunk. A receiver that stores the strokes says whether it could.
    virtual bool keepOfflineData(const OffLineData& data, PenConnectingType connectingType,
                                 const std::shared_ptr<PenTransport>& controller)
    {
        handlePenMessage(ZorPenMessage::offlineDataSendSuccess(data), connectingType, controller);
        return true;
    }
};

} // namespace quorvel::pen
