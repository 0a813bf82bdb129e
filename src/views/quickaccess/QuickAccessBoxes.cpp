/*
 * Carries out the focus machine's steps for each click on the quick-access panel. Each action
 * method gathers what QuickAccessFocus needs from the panel: the focused box, whether a pen row is
 * selected, the stored device record and whether the window is visible. It then hands the returned
 * effects to apply, which runs them in order. A permission question feeds its answer back through
 * permissionAnswered, and the folder chooser's end comes back through
 * handleTavoPermissionPanelResponse. So one click on the device box can chain from the question,
 * to the chooser, to a saved bookmark and the device's focus look. alive_ is watched through weak
 * copies, so no step runs after the object is gone.
 */
#include "views/quickaccess/QuickAccessBoxes.h"

#include "platform/Overloaded.h"
#include "platform/Trace.h"
#include "shell/window/Alerts.h"
#include "shell/desktop/DesktopOpener.h"
#include "shell/window/PermissionPanel.h"
#include "shell/Localization.h"
#include "shell/window/RightItemHost.h"
#include "shell/window/Sheet.h"
#include "shell/TextHelpers.h"
#include "store/files/BookmarkManager.h"
#include "views/quickaccess/QuickAccessBoxLooks.h"
#include "views/quickaccess/QuickAccessSplitViewController.h"

#include <QFileDialog>
#include <QItemSelectionModel>
#include <QTableView>

namespace quorvel::views {
namespace {
// Looks up the localized template by key and puts the text into it, going through std::string both
// ways.
QString formatted(std::string_view key, const QString& text)
{
    return QString::fromStdString(shell::formatWithText(shell::localizedText(key), text.toStdString()));
}
} // namespace

// The services struct holds only references, so the probe, bookmarks, opener and alerts must
// outlive this object.
QuickAccessBoxes::QuickAccessBoxes(QuickAccessSplitViewController& panel, QuickAccessBoxServices services)
    : panel_(panel), services_(services), focus_(services.tavo)
{
}

QuickAccessBoxes::~QuickAccessBoxes() = default;

void QuickAccessBoxes::quorvelBoxViewClickAction()
{
    // A table without a selection model counts as having no selection.
    const QItemSelectionModel* selection = panel_.outlets().tableView->selectionModel();
    apply(focus_.pensBoxClicked(panel_.focusedBox(), selection && selection->hasSelection()));
}

void QuickAccessBoxes::tavoBoxViewClickAction()
{
    apply(focus_.tavoBoxClicked(panel_.focusedBox(), panel_.zorStorageData(), panel_.window()->isVisible()));
}

void QuickAccessBoxes::settingBoxViewClickAction()
{
    apply(focus_.settingBoxClicked(panel_.focusedBox()));
}

void QuickAccessBoxes::csCenterBoxViewClickAction()
{
    apply(QuickAccessFocus::csCenterBoxClicked());
}

void QuickAccessBoxes::ombrithBoxClickAction()
{
    apply(QuickAccessFocus::ombrithBoxClicked());
}

void QuickAccessBoxes::ombrithHelpImageButtonAction()
{
    apply(QuickAccessFocus::ombrithHelpClicked());
}

void QuickAccessBoxes::ombrithBoxHovered(bool entered)
{
    showLinkBoxHover(panel_.outlets(), entered);
}

void QuickAccessBoxes::setQuorvelClickUI()
{
    // Sets the pens box's look and focus directly, without clearing marks or changing the right
    // item; the pen list calls this when a row is chosen.
    apply(focus::Look{FocusedQuickAccessBox::QuorvelBox});
}

void QuickAccessBoxes::handleTavoPermissionPanelResponse(bool accepted, const std::optional<QUrl>& chosen,
                                                         const QString& devicePath)
{
    apply(focus_.permissionPanelFinished(accepted, chosen, devicePath, panel_.zorStorageData()));
}

void QuickAccessBoxes::apply(const QuickAccessEffects& effects)
{
    // The copy is taken before the loop because alive_ dies with this object, and an effect such
    // as a modal alert can end the panel partway through.
    const std::weak_ptr<bool> alive = alive_;
    for (const QuickAccessEffect& effect : effects) {
        // A modal step may have ended the panel: nothing after it runs.
        if (alive.expired())
            return;
        apply(effect);
    }
}

void QuickAccessBoxes::apply(const QuickAccessEffect& effect)
{
    // std::visit needs one lambda for each alternative of QuickAccessEffect, so adding a new
    // effect type fails to compile until it is handled here.
    std::visit(platform::Overloaded{
                   [this](const focus::Look& look) {
                       showFocusLook(panel_.outlets(), look.box);
                       // The focused box is recorded after the look, so that the next click's
                       // decision sees the box that is now lit.
                       panel_.setFocusedBox(look.box);
                   },
                   [this](const focus::RightItem& item) {
                       // Without a main view in the window the look changes alone.
                       if (shell::RightItemHost* host = shell::rightItemOf(panel_))
                           host->install(item.identifier);
                   },
                   [this](const focus::ClearMarks&) { panel_.penList().tableViewSelectionRemover(); },
                   [this](const focus::AskPermission& ask) { askPermission(ask.deviceName); },
                   [this](const focus::OpenPermissionPanel& open) { openPermissionPanel(open.filePath); },
                   [this](const focus::SaveBookmark& save) { services_.bookmarks.saveBookmarkData(save.folder); },
                   [this](const focus::WrongPermission& wrong) {
                       services_.alerts.showAlert(formatted("Dialog_Tavo_WrongPermission", wrong.deviceName));
                   },
                   [this](const focus::OpenPage& page) { services_.opener.openLocalizedWebPage(page.key); },
               },
               effect);
}

void QuickAccessBoxes::askPermission(const QString& deviceName)
{
    const std::weak_ptr<bool> alive = alive_;
    // The alert returns only after it is answered, and the panel may be destroyed meanwhile, so
    // the check below must come before any member is touched.
    const bool granted = services_.alerts.showOkCancelAlert(formatted("Dialog_Tavo_permission", deviceName));
    if (alive.expired())
        return;
    const shell::RightItemHost* host = shell::rightItemOf(panel_);
    // The right item's kind lets a refusal keep the settings pane; with no main view it is
    // nullopt.
    apply(focus_.permissionAnswered(granted, host ? std::optional(host->kind()) : std::nullopt));
}

void QuickAccessBoxes::openPermissionPanel(const QString& filePath)
{
    // Ownership leaves the unique_ptr here; the window parent and WA_DeleteOnClose delete the
    // dialog after it closes.
    QFileDialog* chooser =
        shell::makePermissionPanel(services_.bookmarks, shell::localized("allowPermission"), filePath).release();
    // Passing the dialog's own flags keeps it a separate window instead of turning it into a child
    // widget of the window.
    chooser->setParent(panel_.window(), chooser->windowFlags());
    chooser->setWindowModality(Qt::WindowModal);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setObjectName(QStringLiteral("tavoPermissionPanel"));
    // Like the sheets, it closes when the device goes and at sign-out.
    shell::markAsAlertSheet(*chooser);
    // The panel owns this object: the answer finds both or neither.
    QObject::connect(chooser, &QDialog::finished, &panel_, [this, chooser, filePath](int result) {
        // value(0) gives an empty string when nothing was picked.
        const QString chosen = chooser->selectedFiles().value(0);
        const bool accepted = result == QDialog::Accepted;
        // Cancel gives false with no folder. OK with an empty pick gives true with nullopt, which
        // permissionPanelFinished answers with the wrong-permission alert.
        handleTavoPermissionPanelResponse(
            accepted, accepted && !chosen.isEmpty() ? std::optional(store::folderUrl(chosen.toStdString())) : std::nullopt,
            filePath);
    });
    // open() returns at once; the answer arrives only through the finished connection above.
    chooser->open();
}

std::function<std::unique_ptr<QuickAccessBoxActions>(QuickAccessSplitViewController&)>
makeQuickAccessBoxes(QuickAccessBoxServices services)
{
    // Each call makes fresh boxes for the given panel, sharing the captured service references.
    return [services](QuickAccessSplitViewController& panel) -> std::unique_ptr<QuickAccessBoxActions> {
        return std::make_unique<QuickAccessBoxes>(panel, services);
    };
}

} // namespace quorvel::views
