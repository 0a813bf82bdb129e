#pragma once

#include "account/UserAgreementFlow.h"

#include <QWidget>

class QPushButton;
class QTextBrowser;

namespace quorvel::account {

// The terms-of-use window ("userAgreementVC"): the current text, read-only, above agree and
// disagree. It is a window of its own with a title bar alone: no close, minimise or maximise
// control, a fixed size, and every close request ignored, so only its two buttons leave it.
class UserAgreementWindow final : public QWidget {
    Q_OBJECT
public:
    struct Ports {
        UserAgreementFlow::Services services;
        // The terms gate again, once the answer is stored.
        std::function<void()> handBack;
        std::function<void()> quit;
    };

    explicit UserAgreementWindow(Ports ports, QWidget* parent = nullptr);

    UserAgreementFlow& flow() { return *flow_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void agreementTextViewChanger(UserAgreementPhase phase);
    void accepted();
    void retranslate();

    Ports ports_;
    UserAgreementFlow* flow_ = nullptr;
    QTextBrowser* agreementTermTextView_ = nullptr;
    QPushButton* agreeButton_ = nullptr;
    QPushButton* disagreeButton_ = nullptr;
    bool closing_ = false;
};

} // namespace quorvel::account
