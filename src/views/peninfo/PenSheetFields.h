#pragma once

#include <string>
#include <vector>

class QWidget;

// What the pen sheets are told before they show, set on the sheet that the view factory made. The
// sheets live in other files and read these as Qt properties of the same names (QString, QStringList),
// so a caller needs nothing but the factory's widget.
namespace quorvel::views {

// The pen name sheet: "penNameSettingRequestMac" and "currentPenSubName".
void setPenNameSheetFields(QWidget& sheet, const std::string& mac, const std::string& currentSubName);
// The password change sheet: "passwordSettingRequestMac".
void setPasswordSheetFields(QWidget& sheet, const std::string& mac);
// The stored-notes transfer sheet: "penMacAddress" and "connectedPenMacList".
void setOfflineDataSheetFields(QWidget& sheet, const std::string& mac, const std::vector<std::string>& connectedPenMacs);

} // namespace quorvel::views
