/*
 * Builds the import sheet's widgets and passes events between them and one ImportController. The
 * constructor lays out two boxes: the running view (title, status, progress bar, percentage and
 * count) and the completion view (folder and warnings), plus Cancel and Confirm. At first only the
 * running box and Cancel are visible. showImport registers the sheet as the controller's view,
 * showEvent starts the import, and the ImportView calls that come back swap the boxes, fill the
 * labels and end the sheet. The pointer to the controller is cleared when the controller reports
 * it is gone; otherwise the destructor unregisters the sheet, so neither side calls the other
 * after it is destroyed.
 */
#include "recorder/sheet/DataTransferDialog.h"

#include "shell/Localization.h"
#include "shell/window/Alerts.h"
#include "shell/window/StoryboardFactory.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using quorvel::shell::localized;
using quorvel::shell::SheetResponse;

namespace quorvel::recorder {
namespace {

// Every label in the sheet is made here: plain text, so device and folder names show exactly as
// they are, and word-wrapped, so long paths stay within the sheet's minimum width.
QLabel* plainLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);  // device and folder names are never markup
    label->setWordWrap(true);
    return label;
}

} // namespace

DataTransferDialog::DataTransferDialog(QWidget* presenter)
    : Sheet(presenter, QLatin1String(shell::kDataTransferSheetIdentifier))
{
    dataTransferBox_ = new QWidget(this);
    dataTransferBox_->setObjectName(QStringLiteral("dataTransferBox"));
    titleLabel_ = plainLabel(dataTransferBox_, "titleLabel");
    QFont title = titleLabel_->font();
    title.setBold(true);
    titleLabel_->setFont(title);
    statusLabel_ = plainLabel(dataTransferBox_, "dataTransferStatusLabel");
    progressBar_ = new QProgressBar(dataTransferBox_);
    progressBar_->setObjectName(QStringLiteral("dataTransferProgressBar"));
    // The range matches the percent that showProgress passes on; the number itself is shown as
    // text by percentageLabel_, so the bar draws no text of its own.
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    percentageLabel_ = plainLabel(dataTransferBox_, "dataTransferPercentageLabel");
    // Shown until the first showProgress call replaces it.
    percentageLabel_->setText(QStringLiteral("0 %"));
    countLabel_ = plainLabel(dataTransferBox_, "dataToTransferCountLabel");
    // Right-aligned so the count sits opposite the percentage in the same row.
    countLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(percentageLabel_);
    numbers->addWidget(countLabel_);
    auto* running = new QVBoxLayout(dataTransferBox_);
    running->setContentsMargins(0, 0, 0, 0);
    running->addWidget(titleLabel_);
    running->addWidget(statusLabel_);
    running->addWidget(progressBar_);
    running->addLayout(numbers);

    completeBox_ = new QWidget(this);
    completeBox_->setObjectName(QStringLiteral("completeBox"));
    completeTitleLabel_ = plainLabel(completeBox_, "completeTitleLabel");
    completeTitleLabel_->setFont(title);
    saveLocationTitleLabel_ = plainLabel(completeBox_, "saveLocationTitleLabel");
    saveLocationLabel_ = plainLabel(completeBox_, "saveLocationLabel");
    // Selectable so the user can copy the recording folder's path.
    saveLocationLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    warningLabel_ = plainLabel(completeBox_, "warningLabel");
    // Stays hidden until retranslate finds at least one warning to show.
    warningLabel_->hide();
    auto* complete = new QVBoxLayout(completeBox_);
    complete->setContentsMargins(0, 0, 0, 0);
    complete->addWidget(completeTitleLabel_);
    complete->addWidget(saveLocationTitleLabel_);
    complete->addWidget(saveLocationLabel_);
    complete->addWidget(warningLabel_);
    // Hidden until showCompleteView swaps it in for the running box.
    completeBox_->hide();

    cancelButton_ = new QPushButton(this);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    // Cancel never becomes the default button when it takes focus, so Enter does not start a
    // cancel.
    cancelButton_->setAutoDefault(false);
    confirmButton_ = new QPushButton(this);
    confirmButton_->setObjectName(QStringLiteral("confirmButton"));
    // Default, but hidden until the completion view; setConfirmEnabled also moves focus to it.
    confirmButton_->setDefault(true);
    confirmButton_->hide();
    connect(cancelButton_, &QPushButton::clicked, this, &DataTransferDialog::cancelTransfer);
    connect(confirmButton_, &QPushButton::clicked, this, &DataTransferDialog::confirmTransfer);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    buttons->addWidget(confirmButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dataTransferBox_);
    layout->addWidget(completeBox_);
    layout->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(420);
    // All visible texts are set here rather than in the constructor, so a language change can
    // reset them the same way.
    retranslate();
}

DataTransferDialog::~DataTransferDialog()
{
    // Unregisters the sheet so later controller calls, including importGone from the controller's
    // destructor, do not reach a destroyed sheet.
    if (import_)
        import_->setView(nullptr);
}

// Must come before the sheet is shown, because showEvent only starts an import that is already
// attached.
void DataTransferDialog::showImport(ImportController& import)
{
    import_ = &import;
    import_->setView(this);
}

ImportSheetFlow::State DataTransferDialog::state() const
{
    return import_ ? import_->state() : ImportSheetFlow::State::Made;
}

// Rebuilds every text from its key. Warnings are rebuilt from warnings_ each time, one per line.
// Example: deviceKept false, skippedStrokes 3 and the other counts 0 give a single line,
// "Tavo_dataTransfer_skipped" with 3 as its argument, and the label becomes visible.
void DataTransferDialog::retranslate()
{
    titleLabel_->setText(localized("Tavo_dataTransfer_title"));
    // The status is stored as a key, so a language change can localize it again; an empty key
    // leaves the label blank.
    statusLabel_->setText(statusKey_.empty() ? QString() : localized(statusKey_));
    completeTitleLabel_->setText(localized("Tavo_dataTransfer_complete"));
    saveLocationTitleLabel_->setText(localized("Tavo_dataTransfer_saveLocation"));
    cancelButton_->setText(localized("Dialog_Cancel"));
    confirmButton_->setText(localized("Dialog_OK"));
    QStringList warnings;
    if (warnings_.deviceKept)
        warnings << localized("Tavo_dataTransfer_deviceKept");
    if (warnings_.skippedStrokes > 0)
        warnings << localized("Tavo_dataTransfer_skipped").arg(warnings_.skippedStrokes);
    if (warnings_.alreadyStoredStrokes > 0)
        warnings << localized("Tavo_dataTransfer_alreadyStored").arg(warnings_.alreadyStoredStrokes);
    if (warnings_.penDataFilesKept > 0)
        warnings << localized("Tavo_dataTransfer_filesKept").arg(warnings_.penDataFilesKept);
    warningLabel_->setText(warnings.join(QLatin1Char('\n')));
    warningLabel_->setVisible(!warnings.isEmpty());
}

void DataTransferDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Sheet::changeEvent(event);
}

void DataTransferDialog::showEvent(QShowEvent* event)
{
    Sheet::showEvent(event);
    // The controller ignores every start but the first, so showing the sheet again does not
    // restart the import.
    if (import_)
        import_->start();
}

void DataTransferDialog::reject()
{
    // The base reject is never called: the sheet closes only through importEnded or importGone.
    if (import_ && import_->canConfirm())
        confirmTransfer();
    else
        cancelTransfer();
}

void DataTransferDialog::cancelTransfer()
{
    // Does nothing when there is no import or the flow declines to ask, for example when a
    // question is already open or the import is complete.
    if (!import_ || !import_->askToCancel())
        return;
    // Window-modal on this sheet; the import goes on until the answer comes.
    import_->alerts().showSheetOkCancelAlert(this, localized("Dialog_Tavo_transferCancel"), this, [this](bool cancel) {
        // Checked again because the controller may have gone while the alert was up; importGone
        // clears the pointer.
        if (import_)
            import_->cancelAnswered(cancel);
    });
}

void DataTransferDialog::confirmTransfer()
{
    // canConfirm can be true while the device is still being wiped, with Confirm disabled. This
    // check makes Esc do nothing until the wipe outcome enables the button.
    if (import_ && confirmButton_->isEnabled())
        import_->confirm();
}

void DataTransferDialog::importEnded(SheetResponse response)
{
    // The sheet closes first, then its owner hears the response through transferEnded.
    endSheet(response);
    emit transferEnded(response);
}

void DataTransferDialog::importGone()
{
    // Cleared before the sheet ends so nothing here calls the destroyed controller. No
    // transferEnded is emitted on this path.
    import_ = nullptr;
    endSheet(SheetResponse::Cancel);
}

void DataTransferDialog::showProgress(int percent, const std::string& text)
{
    progressBar_->setValue(percent);
    percentageLabel_->setText(QString::fromStdString(text));
}

void DataTransferDialog::showTransferCount(const std::string& text)
{
    countLabel_->setText(QString::fromStdString(text));
}

void DataTransferDialog::showStatus(const std::string& key)
{
    statusKey_ = key;
    statusLabel_->setText(localized(key));
}

void DataTransferDialog::setConfirmEnabled(bool enabled)
{
    confirmButton_->setEnabled(enabled);
    if (enabled)
        confirmButton_->setFocus();
}

// Swaps to the completion view; Cancel is hidden because cancelling is no longer offered once the
// import is complete.
void DataTransferDialog::showCompleteView(const QString& folder)
{
    saveLocationLabel_->setText(folder);
    dataTransferBox_->hide();
    completeBox_->show();
    cancelButton_->hide();
    confirmButton_->show();
}

void DataTransferDialog::showWarnings(const ImportWarnings& warnings)
{
    // Stored so retranslate can rebuild the warning text on later language changes.
    warnings_ = warnings;
    retranslate();
}

DataTransferDialog* makeDataTransferVC(QWidget* presenter, ImportController& import)
{
    auto* sheet = new DataTransferDialog(presenter);
    sheet->showImport(import);
    return sheet;
}

void registerDataTransferMaker(shell::StoryboardFactory& views)
{
    // A sheet made this way has no import attached: its state is Made, and showing it starts
    // nothing until showImport is called.
    views.registerMaker(shell::storyboard::dataTransferVC, [] { return new DataTransferDialog(nullptr); });
}

} // namespace quorvel::recorder
