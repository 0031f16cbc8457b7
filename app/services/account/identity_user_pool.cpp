/*
 * Signs users in and manages their accounts by posting JSON to the identity service, and keeps the
 * resulting tokens in the pool's storage. Requests go through `call`, which sorts answers into a
 * JSON object, a refusal with a code, or a connection error. `authenticate` needs two requests,
 * the second proving knowledge of the password with values from the first answer. Sign-in and
 * refresh answers become sessions in `sessionFrom`, which also measures the clock drift.
 * `authenticate` leaves storing to its caller through `cacheSession`; after that `getSession` can
 * serve or refresh the stored tokens.
 */
#include "app/services/account/identity_user_pool.h"

#include <qcoro/qcoronetworkreply.h>

#include <QNetworkReply>
#include <QNetworkRequest>

#include <charconv>

#include "app/services/account/identity_errors.h"
#include "app/services/account/json_web_token.h"
#include "app/services/account/srp.h"
#include "app/services/service_address.h"
#include "engine/base/json_document.h"
#include "engine/base/json_read.h"

namespace kestrova::app {
namespace {

// 1 << 20 is 1,048,576 bytes. A longer answer is cut there, and an object cut in the middle no
// longer parses, so it ends as an IdentityConnectionError.
constexpr qint64 maximumAnswerBytes = 1 << 20;
// A drift beyond this is no clock's and would overflow the arithmetic on times.
constexpr int64_t maximumClockDriftSeconds = 1'000'000'000;

std::string text(const engine::Json& object, std::string_view key) {
  return engine::jsonread::requiredString(object, key);
}

// The result refers into `object`, which must outlive it. A missing key, a non-object value and a
// non-object parent all give the same FormatError, which `readAnswer` turns into an
// IdentityConnectionError.
const engine::Json& objectAt(const engine::Json& object, std::string_view key) {
  const engine::Json* found = object.is_object() ? engine::jsonread::find(object, key) : nullptr;
  if (!found || !found->is_object()) throw engine::FormatError("The answer lacks " + std::string(key));
  return *found;
}

// An answer's field, or IdentityConnectionError when the answer lacks it.
template <typename Read>
auto readAnswer(Read read) {
  try {
    return read();
  } catch (const engine::KestrovaError&) {
    throw IdentityConnectionError("The identity service gave an unreadable answer");
  }
}

IdentitySession sessionFrom(const engine::Json& answer, std::string refreshToken) {
  return readAnswer([&] {
    const engine::Json& result = objectAt(answer, "AuthenticationResult");
    // A refresh answer may leave out "RefreshToken"; the token passed in is then kept.
    // `authenticate` passes an empty one, so there the field stays empty if the service sends
    // none.
    IdentitySession session{text(result, "IdToken"), text(result, "AccessToken"),
                            engine::jsonread::optionalString(result, "RefreshToken").value_or(std::move(refreshToken)),
                            0};
    // "iat" stands for the service's time on arrival: issued at 1000 and received at 1060 by this
    // device gives a drift of 60. Without a readable integer "iat" the drift stays 0 and the
    // sign-in still succeeds.
    const auto claims = jsonWebTokenClaims(session.idToken);
    if (claims && claims->contains("iat") && (*claims)["iat"].is_number_integer()) {
      const int64_t issued = (*claims)["iat"].get<int64_t>();
      const int64_t now = engine::DateTime::now().microsecondsSinceEpoch() / engine::DateTime::microsecondsPerSecond;
      // The bounds are put around `now` so that an extreme "iat" is compared before it is
      // subtracted, which could overflow. An accepted drift is under a billion seconds, so
      // `isValid` can multiply it by a million within 64 bits.
      if (issued > now - maximumClockDriftSeconds && issued < now + maximumClockDriftSeconds) {
        session.clockDrift = now - issued;
      }
    }
    return session;
  });
}

std::optional<int64_t> wholeNumber(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The number must fill the whole text: "12x" stops before the end and "" is an error, and both
  // give none.
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  // The same limit as in `sessionFrom`, since a stored drift goes into the same multiplication in
  // `isValid`.
  if (value <= -maximumClockDriftSeconds || value >= maximumClockDriftSeconds) return std::nullopt;
  return value;
}

// The service's code without the namespace some answers put before "#".
std::string errorCode(const std::string& type) {
  // The last "#" counts: "some.space#NotAuthorizedException" gives "NotAuthorizedException", and a
  // type without "#" is returned whole.
  const auto hash = type.rfind('#');
  return hash == std::string::npos ? type : type.substr(hash + 1);
}

// The request bodies, built outside the coroutines (GCC 12 miscompiles braced lists there).
engine::Json srpStartBody(const std::string& clientId, const std::string& username,
                          const std::string& clientPublicHex) {
  // Only the public value SRP_A goes out here. The password stays in `authenticate`, where it
  // feeds the proof.
  return {{"AuthFlow", "USER_SRP_AUTH"},
          {"ClientId", clientId},
          {"AuthParameters", {{"USERNAME", username}, {"SRP_A", clientPublicHex}}}};
}

engine::Json challengeAnswerBody(const std::string& clientId, const engine::Json& responses) {
  return {{"ChallengeName", "PASSWORD_VERIFIER"}, {"ClientId", clientId}, {"ChallengeResponses", responses}};
}

engine::Json refreshBody(const std::string& clientId, const std::string& refreshToken) {
  return {{"AuthFlow", "REFRESH_TOKEN_AUTH"},
          {"ClientId", clientId},
          {"AuthParameters", {{"REFRESH_TOKEN", refreshToken}}}};
}

engine::Json userBody(const std::string& clientId, const std::string& username) {
  return {{"ClientId", clientId}, {"Username", username}};
}

engine::Json codeBody(const std::string& clientId, const std::string& username, const std::string& code) {
  // The bodies build on one another: the user's fields, then the code, then in `newPasswordBody`
  // the password. A change to `userBody` therefore reaches the sign-up, confirmation and
  // password-reset requests.
  engine::Json body = userBody(clientId, username);
  body["ConfirmationCode"] = code;
  return body;
}

engine::Json newPasswordBody(const std::string& clientId, const std::string& username, const std::string& code,
                             const std::string& password) {
  engine::Json body = codeBody(clientId, username, code);
  body["Password"] = password;
  return body;
}

engine::Json changePasswordBody(const std::string& accessToken, const std::string& current, const std::string& next) {
  return {{"AccessToken", accessToken}, {"PreviousPassword", current}, {"ProposedPassword", next}};
}

engine::Json signUpBody(const std::string& clientId, const std::string& username, const std::string& password,
                        const std::string& email) {
  engine::Json body = userBody(clientId, username);
  body["Password"] = password;
  // The explicit array keeps this a list holding one object; a brace list with a single element
  // can otherwise be taken for that element itself.
  body["UserAttributes"] = engine::Json::array({{{"Name", "email"}, {"Value", email}}});
  return body;
}

engine::Json challengeResponses(const std::string& identity, const std::string& secretBlock,
                                const std::string& signature) {
  return {
      {"USERNAME", identity}, {"PASSWORD_CLAIM_SECRET_BLOCK", secretBlock}, {"PASSWORD_CLAIM_SIGNATURE", signature}};
}

}  // namespace

IdentityUserPool::IdentityUserPool(std::string userPoolId, std::string clientId,
                                   std::shared_ptr<SecureCognitoStorage> storage, QUrl endpoint)
    : userPoolId_(std::move(userPoolId)),
      clientId_(std::move(clientId)),
      storage_(std::move(storage)),
      endpoint_(std::move(endpoint)) {
  // Checks the member, since the parameter has already been moved from. Throwing here means that
  // no pool exists with a refused address, so `call` need not check again.
  if (!isAcceptedServiceAddress(endpoint_)) {
    throw engine::ArgumentError("The identity service's address must be https, or http to 127.0.0.1", "endpoint");
  }
}

QUrl IdentityUserPool::endpointFor(const std::string& userPoolId) {
  // "eu-west-1_Abc" gives "eu-west-1". An id without "_" is used whole as the region, because
  // `find` then returns npos.
  const std::string region = userPoolId.substr(0, userPoolId.find('_'));
  return QUrl(QString::fromStdString("https://cognito-idp." + region + ".amazonaws.com/"));
}

std::string IdentityUserPool::lastAuthUserKey() const {
  return "CognitoIdentityServiceProvider." + clientId_ + ".LastAuthUser";
}

QCoro::Task<void> IdentityUserPool::signUp(std::string username, std::string password, std::string email) {
  co_await call("SignUp", signUpBody(clientId_, username, password, email));
}

// The parameters are taken by value so that the coroutine's frame owns them while the request is
// pending.
QCoro::Task<engine::Json> IdentityUserPool::call(std::string operation, engine::Json body) {
  QNetworkRequest request(endpoint_);
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-amz-json-1.1");
  request.setRawHeader("X-Amz-Target", QByteArray::fromStdString("AWSCognitoIdentityProviderService." + operation));
  // Redirects are not followed, so a body holding a password or token is not sent on to another
  // address. A redirect status matches neither branch below and ends as an
  // IdentityConnectionError.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // Milliseconds without transfer progress, after which Qt aborts the reply. If no status had
  // arrived by then, it reads as 0 below and ends as an IdentityConnectionError.
  request.setTransferTimeout(30'000);
  QNetworkReply* reply = network_.post(request, QByteArray::fromStdString(body.dump()));
  co_await qCoro(reply).waitForFinished();
  // Deletion waits for the event loop, and nothing below suspends, so the reply can still be read
  // here.
  reply->deleteLater();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QByteArray answerText = reply->read(maximumAnswerBytes);
  engine::Json answer;
  try {
    answer = engine::parseJsonDocument(answerText.toStdString());
  } catch (const engine::KestrovaError&) {
    // Null is not an object, so an unreadable answer skips both branches below, whatever its
    // status.
    answer = nullptr;
  }
  if (status == 200 && answer.is_object()) co_return answer;
  // A refusal needs both an error status and a "__type". A 502 with an HTML page from a proxy has
  // no such field and counts as a connection error, not as the service's decision.
  if (status >= 400 && answer.is_object()) {
    if (const auto type = engine::jsonread::optionalString(answer, "__type")) {
      throw IdentityServiceError(errorCode(*type), engine::jsonread::optionalString(answer, "message").value_or(""));
    }
  }
  throw IdentityConnectionError("The identity service did not answer");
}

std::string IdentityUser::keyPrefix() const {
  return "CognitoIdentityServiceProvider." + pool_->clientId() + "." + username_;
}

QCoro::Task<IdentitySession> IdentityUser::authenticate(std::string password) {
  const srp::Group group = srp::Group::standard();
  // One secret serves the whole exchange: it makes the public value sent now and, after the
  // answer, the premaster. A new one in between would give a proof that does not match SRP_A.
  const srp::Bignum secret = srp::randomSecret();
  const srp::Bignum clientPublic = srp::clientPublic(group, *secret);
  const engine::Json challenge =
      co_await pool_->call("InitiateAuth", srpStartBody(pool_->clientId(), username_, srp::toHex(*clientPublic)));
  // The whole computation runs inside `readAnswer`, so a missing field or a bad salt surfaces as
  // an IdentityConnectionError, while a wrong password shows only in the service's reply to the
  // second request.
  engine::Json responses = readAnswer([&] {
    const engine::Json& parameters = objectAt(challenge, "ChallengeParameters");
    // The name the service returns, not `username_`, goes into the private key, the proof and the
    // "USERNAME" response; the three must agree.
    const std::string identity = text(parameters, "USER_ID_FOR_SRP");
    const QByteArray saltText = QByteArray::fromStdString(text(parameters, "SALT"));
    const auto salt = QByteArray::fromBase64Encoding(saltText, QByteArray::AbortOnBase64DecodingErrors);
    if (!salt) throw engine::FormatError("The salt is not base64");
    const srp::Bytes saltBytes(salt.decoded.begin(), salt.decoded.end());
    const srp::Bignum serverPublic = srp::fromHex(text(parameters, "SRP_B"));
    const srp::Bignum scrambler = srp::scrambler(group, *clientPublic, *serverPublic);
    const srp::Bignum privateKey = srp::privateKey(group, saltBytes, identity, password);
    // Needs the results above: the scrambler binds both public values, and the private key comes
    // from salt, identity and password.
    const srp::Bignum premaster = srp::clientPremaster(group, *serverPublic, *privateKey, *secret, *scrambler);
    const srp::Bytes proof = srp::sessionProof(group, identity, saltBytes, *clientPublic, *serverPublic, *premaster);
    const QByteArray signature = QByteArray(reinterpret_cast<const char*>(proof.data()), proof.size()).toBase64();
    // The secret block goes back exactly as it was received.
    return challengeResponses(identity, text(parameters, "SECRET_BLOCK"), signature.toStdString());
  });
  const engine::Json answer =
      co_await pool_->call("RespondToAuthChallenge", challengeAnswerBody(pool_->clientId(), responses));
  co_return sessionFrom(answer, "");
}

QCoro::Task<void> IdentityUser::confirmRegistration(std::string code) {
  co_await pool_->call("ConfirmSignUp", codeBody(pool_->clientId(), username_, code));
}

QCoro::Task<void> IdentityUser::forgotPassword() {
  co_await pool_->call("ForgotPassword", userBody(pool_->clientId(), username_));
}

QCoro::Task<void> IdentityUser::confirmPassword(std::string code, std::string newPassword) {
  co_await pool_->call("ConfirmForgotPassword", newPasswordBody(pool_->clientId(), username_, code, newPassword));
}

// Leaves storage alone: `getSession` stores the result, and any other caller has to do so itself.
QCoro::Task<IdentitySession> IdentityUser::refreshSession(std::string refreshToken) {
  const engine::Json answer = co_await pool_->call("InitiateAuth", refreshBody(pool_->clientId(), refreshToken));
  co_return sessionFrom(answer, refreshToken);
}

QCoro::Task<IdentitySession> IdentityUser::getSession() {
  const IdentitySession cached = cachedSession();
  if (!cached.idToken.empty() && !cached.accessToken.empty() && cached.isValid(engine::DateTime::now())) {
    co_return cached;
  }
  // Thrown without a request, but with the type and code of a service refusal, so callers can
  // handle both cases alike.
  if (cached.refreshToken.empty()) throw IdentityServiceError("NotAuthorizedException", "User is not authenticated");
  const IdentitySession fresh = co_await refreshSession(cached.refreshToken);
  // Runs only after a successful refresh, so a failed one leaves the stored tokens as they were.
  // If storing fails, the caller gets that error instead of the session.
  cacheSession(fresh);
  co_return fresh;
}

QCoro::Task<void> IdentityUser::changePassword(const IdentitySession& session, std::string currentPassword,
                                               std::string newPassword) {
  // The access token is copied into the body before the request suspends, so `session` is not read
  // afterwards.
  co_await pool_->call("ChangePassword", changePasswordBody(session.accessToken, currentPassword, newPassword));
}

IdentitySession IdentityUser::cachedSession() const {
  SecureCognitoStorage& storage = pool_->storage();
  const std::string prefix = keyPrefix();
  // Missing items read as empty text, so a user without stored tokens gives an empty session,
  // which `getSession` reports as not authenticated.
  return {storage.getItem(prefix + ".idToken").value_or(""), storage.getItem(prefix + ".accessToken").value_or(""),
          storage.getItem(prefix + ".refreshToken").value_or(""),
          wholeNumber(storage.getItem(prefix + ".clockDrift")).value_or(0)};
}

void IdentityUser::cacheSession(const IdentitySession& session) const {
  SecureCognitoStorage& storage = pool_->storage();
  const std::string prefix = keyPrefix();
  storage.setItem(prefix + ".idToken", session.idToken);
  storage.setItem(prefix + ".accessToken", session.accessToken);
  // An empty refresh token removes the stored one, because `setItem` treats empty text as removal.
  storage.setItem(prefix + ".refreshToken", session.refreshToken);
  storage.setItem(prefix + ".clockDrift", std::to_string(session.clockDrift));
  // Written last, so a failure while storing the tokens leaves the previous last user named.
  storage.setItem(pool_->lastAuthUserKey(), username_);
}

void IdentityUser::clearCachedTokens() const {
  SecureCognitoStorage& storage = pool_->storage();
  const std::string prefix = keyPrefix();
  // These suffixes must match those written by `cacheSession`; one left out here would survive
  // sign-out.
  for (const char* suffix : {".idToken", ".accessToken", ".refreshToken", ".clockDrift"}) {
    storage.removeItem(prefix + suffix);
  }
  storage.removeItem(pool_->lastAuthUserKey());
}

}  // namespace kestrova::app
