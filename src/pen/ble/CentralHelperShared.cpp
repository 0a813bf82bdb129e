#include "pen/ble/CentralHelper.h"

#include "pen/ble/QtBluetoothCentral.h"
#include "platform/QtScheduler.h"

#include <QCoreApplication>

namespace quorvel::pen::ble {

CentralHelper& CentralHelper::shared()
{
    // Timers fire on the main thread, as the scan stop and the delayed cancel expect.
    static platform::QtScheduler scheduler;
    static const auto central = std::make_shared<QtBluetoothCentral>();
    static const std::shared_ptr<CentralHelper> helper = [] {
        // The application's version stands where the pen expects the program's version text.
        auto made = make(central, scheduler, QCoreApplication::applicationVersion().toStdString());
        central->start();
        // The radio objects go while the application object still stands.
        qAddPostRoutine([] { central->shutdown(); });
        return made;
    }();
    return *helper;
}

} // namespace quorvel::pen::ble
