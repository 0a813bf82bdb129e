/*
 * Asks the ink store for a handle with a POST to the configured handle URL, then decodes the reply
 * and saves it under the login entry's email. The work lives in a State held by shared pointer, so
 * the reply callback and the retry after a refresh keep it alive after createUserDataHandle
 * returns. Control runs from create to send to answered, and a 401 sends it back to create once
 * the token is refreshed. A Completion travels down every path; it answers the caller at most
 * once, and its destructor answers false if no path did.
 */
#include "sync/UserHandleCreation.h"

#include "platform/ServiceConfiguration.h"
#include "platform/Trace.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/records/GoogleAccountUserHandleJson.h"
#include "sync/SyncHttp.h"
#include "sync/core/UnauthorizedRule.h"

#include <QUrl>

namespace quorvel::sync {
namespace {

constexpr const char* kSender = "createUserDataHandle(completion:)";

// The default save hands each field of the decoded handle to the database and returns the
// database's own success.
bool saveInStore(const std::string& account, const store::GoogleAccountUserHandleData& handle)
{
    return store::saveUserHandleData(account, handle.handleId, handle.scope, handle.dataPointer, handle.expireData,
                                     handle.isActive, handle.createdAt, handle.modifiedAt);
}

// The caller's completion, run once: a chain that lets go of it unanswered answers false.
class Completion {
public:
    explicit Completion(std::function<void(bool)> done) : done_(std::move(done)) {}
    // If the last holder lets go without calling give, for example when a reply callback is
    // destroyed without running, the caller still hears false.
    ~Completion() { give(false); }
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;

    void give(bool created)
    {
        // exchange empties done_ before the call, so a later give, or the destructor, finds
        // nothing to run.
        if (auto done = std::exchange(done_, nullptr))
            done(created);
    }

private:
    std::function<void(bool)> done_;
};

} // namespace

struct UserHandleCreation::State : std::enable_shared_from_this<State> {
    explicit State(Services services) : services(std::move(services)) {}

    void create(const StrokeUploadContext& context, const std::shared_ptr<Completion>& completion);
    void answered(const StrokeUploadContext& context, const std::string& email, const SyncReply& reply,
                  const std::shared_ptr<Completion>& completion);

    Services services;
};

UserHandleCreation::UserHandleCreation(Services services)
    : state_(std::make_shared<State>(std::move(services)))
{
    // An empty save in Services falls back to saveInStore.
    if (!state_->services.save)
        state_->services.save = &saveInStore;
}

void UserHandleCreation::createUserDataHandle(const StrokeUploadContext& context, std::function<void(bool created)> done)
{
    state_->create(context, std::make_shared<Completion>(std::move(done)));
}

void UserHandleCreation::State::create(const StrokeUploadContext& context, const std::shared_ptr<Completion>& completion)
{
    platform::trace("=====> createUserDataHandle");
    // Without a login entry there is no email to store the handle under, so the request is never
    // sent.
    const auto entry = services.loginData.getUserGoogleAccountData();
    if (!entry) {
        platform::trace(kSender, "userGoogleAccount Data is nil... return");
        context.report(SyncError::googleLoginInfoNotFoundError);
        completion->give(false);
        return;
    }
    const SyncHttp::Request request{"POST", QUrl(QString::fromStdString(services.configuration.inkStoreHandleURLString())),
                                    {}, nullptr};
    // The callback holds self, a copy of context, the email and the completion, so the reply can
    // be handled after create has returned.
    const auto start = services.http.send(request, context,
                                            [self = shared_from_this(), context, email = entry->email,
                                             completion](SyncReply reply) {
                                                self->answered(context, email, reply, completion);
                                            });
    // When the request is under way, the reply callback will answer. Otherwise the answer is false
    // here.
    if (SyncHttp::started(start, context))
        return;
    completion->give(false);
}

void UserHandleCreation::State::answered(const StrokeUploadContext& context, const std::string& email,
                                         const SyncReply& reply, const std::shared_ptr<Completion>& completion)
{
    // reply.status is dereferenced below, so it is read only after SyncHttp::answered accepts the
    // reply.
    if (!SyncHttp::answered(reply, context)) {
        completion->give(false);
        return;
    }
    const int status = *reply.status;
    platform::trace(kSender, "httpResponse status code:", status);
    // On a refresh, create runs again with the same context and completion. The retry count
    // therefore carries over, and the email is read anew. If the refresh fails, the answer is
    // false.
    if (status == 401) {
        handleUnauthorized(
            context, [self = shared_from_this(), context, completion] { self->create(context, completion); },
            [completion] { completion->give(false); });
        return;
    }
    if (status != 200) {
        context.report(SyncError::httpResponseError, status);
        completion->give(false);
        return;
    }
    // The count is cleared only on a 200, so a run of 401 answers keeps adding toward the limit.
    context.retryCount->accepted();
    const auto handle = store::decodeGoogleAccountUserHandleData(std::string_view(reply.body.constData(), reply.body.size()));
    if (!handle) {
        platform::trace(kSender, "the handle reply does not decode");
        context.report(SyncError::decodingError);
        completion->give(false);
        return;
    }
    // A store failure is traced but not reported through the context.
    if (!services.save(email, *handle)) {
        platform::trace(kSender, "the handle could not be stored");
        completion->give(false);
        return;
    }
    completion->give(true);
}

} // namespace quorvel::sync
