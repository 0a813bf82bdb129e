/*
 * Writes each sheet's inputs as dynamic Qt properties on the widget the factory made, turning
 * std::string into QString and a vector of MACs into a QStringList.
 */
#include "views/peninfo/PenSheetFields.h"

#include <QStringList>
#include <QWidget>

namespace quorvel::views {

void setPenNameSheetFields(QWidget& sheet, const std::string& mac, const std::string& currentSubName)
{
    sheet.setProperty("penNameSettingRequestMac", QString::fromStdString(mac));
    sheet.setProperty("currentPenSubName", QString::fromStdString(currentSubName));
}

void setPasswordSheetFields(QWidget& sheet, const std::string& mac)
{
    sheet.setProperty("passwordSettingRequestMac", QString::fromStdString(mac));
}

void setOfflineDataSheetFields(QWidget& sheet, const std::string& mac, const std::vector<std::string>& connectedPenMacs)
{
    // The order of the connected MACs is kept; an empty vector sets an empty list rather than
    // leaving the property unset.
    QStringList macs;
    for (const std::string& each : connectedPenMacs)
        macs.append(QString::fromStdString(each));
    sheet.setProperty("penMacAddress", QString::fromStdString(mac));
    sheet.setProperty("connectedPenMacList", macs);
}

} // namespace quorvel::views
