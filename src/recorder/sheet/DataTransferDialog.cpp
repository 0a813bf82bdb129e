#include "recorder/sheet/DataTransferDialog.h"

#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "recorder/RecordingConversion.h"
#include "recorder/import/SaveStep.h"
#include "shell/window/Alerts.h"
#include "shell/Localization.h"
#include "shell/Settings.h"
#include "shell/window/StoryboardFactory.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/files/FileManagerHelper.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace fs = std::filesystem;
using quorvel::platform::trace;
using quorvel::shell::localized;
using quorvel::shell::SheetResponse;

namespace quorvel::recorder {
namespace {

QLabel* plainLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);  // device and folder names are never markup
    label->setWordWrap(true);
    return label;
}

} // namespace

DataTransferDialog::DataTransferDialog(QWidget* presenter, DataTransferServices services)
    : Sheet(presenter, QLatin1String(shell::kDataTransferSheetIdentifier)), services_(std::move(services))
{
    session_ = ImportSession::create(services_.isTavoDataProcessing, *this, *this);
    session_->tavoPenDataDestinationURL = shell::tavoPenDataDestination(services_.defaults);
    conversion_ = std::make_unique<RecordingConversion>(session_, services_.exporter, static_cast<RecordingAlerts&>(*this),
                                                       services_.scheduler);
    saveStep_ = std::make_unique<SaveStep>(session_, services_.writer, shell::lastLoginAccountOrGuest(services_.defaults));
    run_ = ImportRun::create(session_, *conversion_, *this, services_.stagingParent);
    checksumObserver_ = platform::ScopedObserver(
        platform::NotificationCenter::defaultCenter(), checkSumErrorDetectorNotification,
        [self = QPointer<DataTransferDialog>(this)](const platform::Notification&) {
            if (self)
                self->showCheckSumErrorAlert();
        });

    dataTransferBox_ = new QWidget(this);
    dataTransferBox_->setObjectName(QStringLiteral("dataTransferBox"));
    titleLabel_ = plainLabel(dataTransferBox_, "titleLabel");
    QFont title = titleLabel_->font();
    title.setBold(true);
    titleLabel_->setFont(title);
    statusLabel_ = plainLabel(dataTransferBox_, "dataTransferStatusLabel");
    progressBar_ = new QProgressBar(dataTransferBox_);
    progressBar_->setObjectName(QStringLiteral("dataTransferProgressBar"));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    percentageLabel_ = plainLabel(dataTransferBox_, "dataTransferPercentageLabel");
    percentageLabel_->setText(QStringLiteral("0 %"));
    countLabel_ = plainLabel(dataTransferBox_, "dataToTransferCountLabel");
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
    saveLocationLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    warningLabel_ = plainLabel(completeBox_, "warningLabel");
    warningLabel_->hide();
    auto* complete = new QVBoxLayout(completeBox_);
    complete->setContentsMargins(0, 0, 0, 0);
    complete->addWidget(completeTitleLabel_);
    complete->addWidget(saveLocationTitleLabel_);
    complete->addWidget(saveLocationLabel_);
    complete->addWidget(warningLabel_);
    completeBox_->hide();

    cancelButton_ = new QPushButton(this);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setAutoDefault(false);
    confirmButton_ = new QPushButton(this);
    confirmButton_->setObjectName(QStringLiteral("confirmButton"));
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
    retranslate();
}

DataTransferDialog::~DataTransferDialog()
{
    if (flow_.state() != ImportSheetFlow::State::Ended) {
        trace("disappear~~~");
        cleanUp();
    }
    session_->setTavoDataProcessing(false);
}

void DataTransferDialog::setZorStorageInfoData(std::optional<store::ZorStorageInfoData> volume)
{
    zorStorageInfoData_ = std::move(volume);
    session_->zorStorageInfoData = zorStorageInfoData_;
}

void DataTransferDialog::retranslate()
{
    titleLabel_->setText(localized("Tavo_dataTransfer_title"));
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
    if (started_)
        return;
    started_ = true;
    // From now until the sheet ends, no synchronisation run starts.
    session_->setTavoDataProcessing(true);
    copyAndParse();
}

void DataTransferDialog::copyAndParse()
{
    const bool hasVolume = zorStorageInfoData_.has_value();
    const bool hasFolder = session_->tavoPenDataDestinationURL.has_value();
    if (!hasVolume)
        trace("zorStorageInfoData is missing");
    if (!hasFolder)
        trace("tavoPenDataDestination is missing");
    if (flow_.appeared(hasVolume && hasFolder) != ImportSheetFlow::State::Running)
        return;
    store::FileManagerHelper().createDirectoryIfNeeded(*session_->tavoPenDataDestinationURL);
    trace("==================== copy and parse ====================");
    run_->copyAndParseDirectoryItem(QUrl(zorStorageInfoData_->filePath).toLocalFile().toStdString());
}

void DataTransferDialog::reject()
{
    if (flow_.canConfirm())
        confirmTransfer();
    else
        cancelTransfer();
}

void DataTransferDialog::cancelTransfer()
{
    if (!flow_.canCancel() || askingCancel_)
        return;
    trace("Data Transfer Cancelled");
    const QPointer<DataTransferDialog> self(this);
    askingCancel_ = true;
    const bool confirmed = shell::alerts().showOkCancelAlert(localized("Dialog_Tavo_transferCancel"));
    if (!self)
        return;
    askingCancel_ = false;
    if (flow_.state() == ImportSheetFlow::State::Ended)
        return;  // ended by another alert while the question was up
    if (confirmed) {
        cleanUp();
        endImport(SheetResponse::Cancel);
    } else if (std::exchange(completionWaits_, false)) {
        showTransferComplete();
    }
}

void DataTransferDialog::confirmTransfer()
{
    if (flow_.canConfirm() && confirmButton_->isEnabled())
        endImport(SheetResponse::OK);
}

void DataTransferDialog::cleanUp()
{
    // Cancelled first: nothing of this import starts or completes after this.
    session_->cancel();
    for (const auto& running : session_->exportSessionArray)
        running->cancel();
    for (const fs::path& copy : session_->offlineDataURLArrayForCancelTransfer)
        session_->removePenOfflineDataFileAtAppSandBox(copy);
    for (const fs::path& output : session_->audioFileURLArrayForCancelTransfer)
        session_->removeAudioDataFileAtAppSandBox(output);
    session_->resetTransferState();
}

void DataTransferDialog::endImport(SheetResponse response)
{
    if (!flow_.end())
        return;
    session_->setTavoDataProcessing(false);
    endSheet(response);
    emit finished(response);
}

void DataTransferDialog::showCheckSumErrorAlert()
{
    if (flow_.state() == ImportSheetFlow::State::Ended || !session_->isCancelled())
        return;  // not this sheet's import
    trace("CheckSum error!!!!");
    const QPointer<DataTransferDialog> self(this);
    shell::alerts().showConfirmAlert(localized("Tavo_dataTransferError_checksum"));
    if (!self)
        return;
    cleanUp();
    endImport(SheetResponse::Cancel);
}

void DataTransferDialog::showDataIsEmptyAlert()
{
    const QPointer<DataTransferDialog> self(this);
    shell::alerts().showAlert(localized("Dialog_Tavo_dataIsEmpty"));
    if (self)
        endImport(SheetResponse::OK);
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

void DataTransferDialog::offlineStorkeAndDotDataSynchronization()
{
    flow_.saveStarted();
    saveStep_->offlineStorkeAndDotDataSynchronization();
}

void DataTransferDialog::showTransferComplete()
{
    if (askingCancel_) {
        completionWaits_ = true;  // the user's answer comes first
        return;
    }
    if (!flow_.completed())
        return;
    showCompleteView(QString::fromStdString(session_->tavoPenDataDestinationURL->string()));
    showWarnings({false, session_->skippedStrokeCount, session_->alreadyStoredStrokeCount, run_->penDataFilesKept()});
    confirmButton_->setEnabled(false);  // until the device is wiped
    run_->deleteTavoRootDirectory(services_.mounts, [self = QPointer<DataTransferDialog>(this)](WipeOutcome outcome) {
        if (self)
            self->showWipeOutcome(outcome);
    });
}

void DataTransferDialog::showWipeOutcome(const WipeOutcome& outcome)
{
    ImportWarnings warnings = warnings_;
    warnings.deviceKept = outcome.refused;
    showWarnings(warnings);
    confirmButton_->setEnabled(true);
    confirmButton_->setFocus();
}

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
    warnings_ = warnings;
    retranslate();
}

void DataTransferDialog::showRequestRetryAlert(const std::string& code)
{
    shell::removeAllAttachedSheets();  // spares this sheet
    flow_.stalled();
    shell::alerts().showAlert(localized("Tavo_dataTransferError_requestRetry").replace(QLatin1String("%@"),
                                                                                     QString::fromStdString(code)));
}

void DataTransferDialog::showAudioFileSizeErrorAlert()
{
    const QPointer<DataTransferDialog> self(this);
    shell::alerts().showAlert(
        localized("Tavo_dataTransferError_requestRetry").replace(QLatin1String("%@"), QLatin1String("Audio File Size Error")));
    if (!self)
        return;
    cleanUp();
    endImport(SheetResponse::Cancel);
}

DataTransferDialog* makeDataTransferVC(QWidget* presenter, DataTransferServices services)
{
    return new DataTransferDialog(presenter, std::move(services));
}

void registerDataTransferMaker(DataTransferServices services)
{
    shell::StoryboardFactory::registerMaker(shell::storyboard::dataTransferVC,
                                            [services] { return new DataTransferDialog(nullptr, services); });
}

} // namespace quorvel::recorder
