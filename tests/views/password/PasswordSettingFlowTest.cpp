// The password change sheet's decisions as values: phases, refusals, requests and what is kept.
#include "views/password/PasswordInput.h"
#include "views/password/PasswordSettingFlow.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::views;
using Phase = PasswordSettingPhase;
using Kind = PasswordChangeRequest::Kind;

namespace {

// Tests the password-change flow without widgets. Each step returns an effects value holding
// message and title keys, a request to send, what to store or remove, and how the sheet ends, and
// the tests compare those values and the phase. flowAt walks a fresh flow to a phase with the same
// confirm calls the sheet makes: open with a mac and optionally a stored 1234, confirm the old
// password, then enter 5678. The pen's answer, a timeout and the stop-using reply arrive through
// their own calls, and only they finish a sent request.
constexpr std::string_view kMac = "a1b2c3d4e5f6";

// A flow brought to a phase: with "1234" stored (or none) and the steps before it taken.
PasswordSettingFlow flowAt(Phase phase, bool stored = true)
{
    PasswordSettingFlow flow;
    // An empty mac leaves the flow Locked, whatever is stored.
    if (phase == Phase::Locked) {
        flow.open("", std::nullopt);
        return flow;
    }
    flow.open(kMac, stored ? std::optional<std::string>("1234") : std::nullopt);
    // With nothing stored, open already lands in SettingNewPassword, so asking for
    // ConfirmPreviousPassword with stored false returns that phase instead.
    if (phase == Phase::ConfirmPreviousPassword)
        return flow;
    if (stored)
        flow.confirm("1234", true);
    // Only ConfirmNewPassword takes the second confirm, and SettingNewPassword returns after the
    // first.
    if (phase == Phase::ConfirmNewPassword)
        flow.confirm("5678", true);
    return flow;
}

} // namespace

TEST(PasswordSettingFlow, TheFirstPhaseFollowsWhatIsStored)
{
    PasswordSettingFlow locked;
    // Locked gives no title at all, even with a password stored.
    EXPECT_FALSE(locked.open("", std::string("1234")).titleKey);
    EXPECT_EQ(locked.phase(), Phase::Locked);

    const struct {
        std::optional<std::string> stored;
        Phase phase;
        std::string_view title;
    } cases[] = {
        {"1234", Phase::ConfirmPreviousPassword, "PenRegister_currentPassword"},
        {"", Phase::ConfirmPreviousPassword, "PenRegister_currentPassword"},  // an empty one is one
        {std::nullopt, Phase::SettingNewPassword, "PenRegister_newPassword"},
    };
    // isUsingPassword follows whether anything is stored, an empty string included.
    for (const auto& c : cases) {
        PasswordSettingFlow flow;
        EXPECT_EQ(flow.open(kMac, c.stored).titleKey, c.title);
        EXPECT_EQ(flow.phase(), c.phase);
        EXPECT_EQ(flow.isUsingPassword(), c.stored.has_value());
    }
}

TEST(PasswordSettingFlow, EachPhaseRefusesWhatItMustAndKeepsItsPhase)
{
    const struct {
        Phase phase;
        std::string entry;
        std::optional<std::string_view> message;
    } cases[] = {
        {Phase::Locked, "", "Dialog_passwordEmpty"},
        {Phase::Locked, "12", "Dialog_passwordCountLimit"},
        {Phase::Locked, "9471", "Dialog_passwordNotAllow"},
        {Phase::Locked, "1234", std::nullopt},
        {Phase::ConfirmPreviousPassword, "", "Dialog_passwordEmpty"},
        {Phase::ConfirmPreviousPassword, "123", "Dialog_passwordCountLimit"},
        {Phase::ConfirmPreviousPassword, "9471", "Dialog_passwordNotAllow"},
        {Phase::ConfirmPreviousPassword, "4321", "Dialog_passwordIncorrect"},
        {Phase::SettingNewPassword, "1", "Dialog_passwordCountLimit"},
        {Phase::SettingNewPassword, "9471", "Dialog_passwordNotAllow"},
        {Phase::ConfirmNewPassword, "", "Dialog_passwordEmpty"},
        {Phase::ConfirmNewPassword, "56", "Dialog_passwordCountLimit"},
        {Phase::ConfirmNewPassword, "9471", "Dialog_passwordNotAllow"},
        {Phase::ConfirmNewPassword, "5679", "Dialog_passwordConfirmError"},
    };
    // Every case clears the entry, and none sends, ends, retitles or asks about stopping. Locked
    // takes even a valid 1234 without moving on. SettingNewPassword has no empty case because an
    // empty new password asks about stopping instead. 4321 is wrong against the stored 1234, and
    // 5679 does not match 5678.
    for (const auto& c : cases) {
        PasswordSettingFlow flow = flowAt(c.phase);
        const auto effects = flow.confirm(c.entry, true);
        EXPECT_EQ(effects.messageKey, c.message) << c.entry;
        EXPECT_TRUE(effects.emptyEntry);
        EXPECT_FALSE(effects.send || effects.end || effects.titleKey || effects.askStopUsing) << c.entry;
        EXPECT_EQ(flow.phase(), c.phase) << c.entry;
    }
}

TEST(PasswordSettingFlow, ANewPasswordIsSentAndKeptOnlyOnceThePenTakesIt)
{
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "changing" : "setting a first one");
        PasswordSettingFlow flow = flowAt(Phase::SettingNewPassword, stored);
        // The first 5678 moves to the confirmation title, and the second one sends.
        EXPECT_EQ(flow.confirm("5678", true).titleKey, "PenRegister_confirmNewPassword");
        const auto sent = flow.confirm("5678", true);
        const PasswordChangeRequest expected =
            stored ? PasswordChangeRequest{Kind::change, 1, "1234", "5678"} : PasswordChangeRequest{Kind::set, 1, {}, "5678"};
        EXPECT_EQ(sent.send, expected);
        // Sending stores and ends nothing; only the pen's acceptance below stores 5678 and ends
        // with OK.
        EXPECT_FALSE(sent.storePassword || sent.end);
        EXPECT_TRUE(flow.isWaiting());
        EXPECT_FALSE(flow.confirm("5678", true).send) << "nothing more while the pen is asked";

        const auto accepted = flow.penAnswered(true);
        EXPECT_TRUE(accepted.waitEnded);
        EXPECT_EQ(accepted.storePassword, "5678");
        EXPECT_EQ(accepted.end, shell::SheetResponse::OK);
        EXPECT_FALSE(flow.isWaiting());
    }
}

TEST(PasswordSettingFlow, ARefusalSilenceOrLostPenKeepsNothingAndStartsAgain)
{
    // A refusal and a timeout are checked through the same expectations.
    const std::function<PasswordSettingEffects(PasswordSettingFlow&)> failures[] = {
        [](auto& flow) { return flow.penAnswered(false); },
        [](auto& flow) { return flow.timedOut(); },
    };
    for (const auto& fail : failures) {
        PasswordSettingFlow flow = flowAt(Phase::ConfirmNewPassword);
        // The request is sent first, so each failure finishes a real pending request.
        ASSERT_TRUE(flow.confirm("5678", true).send);
        const auto effects = fail(flow);
        EXPECT_EQ(effects.messageKey, "Dialog_passwordChangeFail");
        EXPECT_EQ(effects.titleKey, "PenRegister_currentPassword");
        EXPECT_TRUE(effects.waitEnded);
        EXPECT_FALSE(effects.storePassword || effects.removePassword || effects.end);
        // A failure from ConfirmNewPassword goes back to confirming the current password, with the
        // stored one kept.
        EXPECT_EQ(flow.phase(), Phase::ConfirmPreviousPassword);
        // A late answer finds nothing to finish.
        const auto late = flow.penAnswered(true);
        EXPECT_FALSE(late.storePassword || late.end);
    }

    // A pen that is not authorised is not asked.
    PasswordSettingFlow flow = flowAt(Phase::ConfirmNewPassword);
    // The false second argument turns a valid confirmation into the disconnected message, with no
    // wait started.
    const auto away = flow.confirm("5678", false);
    EXPECT_EQ(away.messageKey, "Dialog_disconnected");
    EXPECT_FALSE(away.send || away.storePassword || away.end);
    EXPECT_FALSE(flow.isWaiting());
}

TEST(PasswordSettingFlow, StoppingThePasswordAsksFirstAndRemovesItOnceThePenAgrees)
{
    PasswordSettingFlow flow = flowAt(Phase::SettingNewPassword);
    // An empty new password does not send; it asks first whether to stop using a password.
    const auto asked = flow.confirm("", true);
    EXPECT_TRUE(asked.askStopUsing);
    EXPECT_EQ(asked.messageKey, "Dialog_passwordNotUse");
    // stopUsingAnswered takes the user's answer and then whether the pen is authorised, so
    // declining sends nothing and keeps the phase.
    EXPECT_FALSE(flow.stopUsingAnswered(false, true).send) << "Cancel leaves the sheet as it is";
    EXPECT_EQ(flow.phase(), Phase::SettingNewPassword);

    // Agreeing while the pen is not authorised gives the disconnected message and no wait, and a
    // later agreement is still accepted.
    EXPECT_EQ(flow.stopUsingAnswered(true, false).messageKey, "Dialog_disconnected");
    EXPECT_FALSE(flow.isWaiting());

    // Agreeing while the pen is authorised sends a change to an empty password with 0 in the
    // second field. The pen's acceptance removes the stored key and ends with Abort, not OK.
    EXPECT_EQ(flow.stopUsingAnswered(true, true).send, (PasswordChangeRequest{Kind::change, 0, "1234", ""}));
    const auto done = flow.penAnswered(true);
    EXPECT_TRUE(done.removePassword);
    EXPECT_FALSE(done.storePassword);
    EXPECT_EQ(done.end, shell::SheetResponse::Abort);

    // Without a stored password there is nothing to stop: no request, the sheet ends.
    PasswordSettingFlow unused = flowAt(Phase::SettingNewPassword, false);
    // The question is asked even when the pen is not authorised, and agreeing ends the sheet
    // without any request.
    EXPECT_TRUE(unused.confirm("", false).askStopUsing);
    const auto ended = unused.stopUsingAnswered(true, false);
    EXPECT_FALSE(ended.send || ended.removePassword);
    EXPECT_EQ(ended.end, shell::SheetResponse::Abort);
}

TEST(PasswordSettingFlow, TheEntryKeepsItsFirstFourDigits)
{
    // Non-digits are dropped before the four-digit cut, so 12a3 keeps 123 and 123456 keeps 1234.
    EXPECT_EQ(filterDigits("12a3"), "123");
    EXPECT_EQ(filterDigits("123456"), "1234");
    EXPECT_EQ(filterDigits("a b\xD9\xA1"), "");  // an Arabic-Indic one is no digit here
    EXPECT_EQ(filterDigits(""), "");
}
