/*
 * A fixed-size window whose text browser and two buttons front a UserAgreementFlow it owns as a
 * child. The flow drives the window back through its effects: showPhase loads the phase's HTML
 * resource into the browser, accepted sets closing_, closes the window and calls handBack, and
 * quit passes straight to the caller's quit. closeEvent lets a close through only once closing_ is
 * set. A language change re-reads the title and the button texts.
 */
#include "account/UserAgreementWindow.h"

#include "platform/Trace.h"
#include "shell/controls/ColorButtons.h"
#include "shell/Localization.h"
#include "shell/controls/Theme.h"

#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace quorvel::account {
namespace {

constexpr QSize kWindowSize(680, 560);

QString colorName(std::string_view name)
{
    // A colour the theme does not define falls back to black.
    return shell::Theme::color(name).value_or(Qt::black).name();
}

} // namespace

UserAgreementWindow::UserAgreementWindow(Ports ports, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ports_(std::move(ports))
{
    setObjectName(QStringLiteral("userAgreementWindow"));
    setFixedSize(kWindowSize);

    agreementTermTextView_ = new QTextBrowser;
    agreementTermTextView_->setObjectName(QStringLiteral("agreementTermTextView"));
    agreementTermTextView_->setReadOnly(true);
    // Links in a text stay text: the window shows the terms and goes nowhere.
    agreementTermTextView_->setOpenLinks(false);
    // %1 is the background colour, %2 the border colour and %3 the text colour.
    agreementTermTextView_->setStyleSheet(QStringLiteral("QTextBrowser { background: %1; border: 1px solid %2;"
                                                         " border-radius: 6px; padding: 12px; color: %3; }")
                                              .arg(colorName("#Bg2"), colorName("#L2"), colorName("#F1")));

    agreeButton_ = new shell::BlueButton;
    agreeButton_->setObjectName(QStringLiteral("agreeButton"));
    disagreeButton_ = new shell::WhiteButton;
    disagreeButton_->setObjectName(QStringLiteral("disagreeButton"));
    for (QPushButton* button : {agreeButton_, disagreeButton_})
        button->setMinimumWidth(120);
    auto* buttons = new QHBoxLayout;
    // The stretch pushes both buttons to the right edge, with disagree to the left of agree.
    buttons->addStretch(1);
    buttons->addWidget(disagreeButton_);
    buttons->addWidget(agreeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    // Stretch factor 1 gives the text all the height the buttons leave.
    layout->addWidget(agreementTermTextView_, 1);
    layout->addLayout(buttons);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, shell::Theme::color("#Bg1").value_or(Qt::white));
    setPalette(palette);
    setAutoFillBackground(true);

    // The flow is created after every widget because start, below, already calls showPhase, which
    // writes to the text browser.
    flow_ = new UserAgreementFlow(ports_.services,
                                  {[this](UserAgreementPhase phase) { agreementTextViewChanger(phase); },
                                   [this] { accepted(); }, ports_.quit},
                                  this);
    connect(agreeButton_, &QPushButton::clicked, flow_, &UserAgreementFlow::agree);
    connect(disagreeButton_, &QPushButton::clicked, flow_, &UserAgreementFlow::disagree);
    // The texts are set before start so the title and labels are in place when the first text
    // appears.
    retranslate();
    flow_->start();
}

void UserAgreementWindow::agreementTextViewChanger(UserAgreementPhase phase)
{
    QFile file(agreementResourcePath(phase));
    // A text that cannot be read leaves the one on show; the buttons go on working.
    if (!file.open(QIODevice::ReadOnly)) {
        platform::trace("UserAgreementWindow: no text for", rawValue(phase));
        return;
    }
    agreementTermTextView_->setHtml(QString::fromUtf8(file.readAll()));
    // Each text is read from its start.
    agreementTermTextView_->moveCursor(QTextCursor::Start);
    agreementTermTextView_->verticalScrollBar()->setValue(0);
}

void UserAgreementWindow::accepted()
{
    // This is set before close(); otherwise closeEvent would ignore this close like any other.
    closing_ = true;
    close();
    if (ports_.handBack)
        ports_.handBack();
}

void UserAgreementWindow::closeEvent(QCloseEvent* event)
{
    if (!closing_) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void UserAgreementWindow::changeEvent(QEvent* event)
{
    // Only the title and the buttons follow the new language. The text on show changes language at
    // the next phase, when its resource path is translated again.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void UserAgreementWindow::retranslate()
{
    setWindowTitle(shell::localized("UserAgreement_windowTitle"));
    agreeButton_->setText(shell::localized("UserAgreement_agree"));
    disagreeButton_->setText(shell::localized("UserAgreement_disagree"));
}

} // namespace quorvel::account
