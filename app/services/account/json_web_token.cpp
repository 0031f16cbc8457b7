/*
 * Decodes a JSON web token's payload to learn when it expires. The expiry check asks for the "exp"
 * claim, which in turn asks for the claims. A failure at any step travels back as no value, so an
 * unreadable token counts as expired instead of raising an error.
 */
#include "app/services/account/json_web_token.h"

#include <QByteArray>
#include <QStringDecoder>

#include "engine/base/errors.h"

#include "engine/base/json_document.h"

namespace kestrova::app {

std::optional<engine::Json> jsonWebTokenClaims(std::string_view token) {
  const auto first = token.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) return std::nullopt;
  // Restores the padding that tokens usually omit: a payload of 10 characters gets two "=" to
  // reach 12, and one already padded stays as it is.
  QByteArray payload = QByteArray::fromStdString(std::string(token.substr(first + 1, second - first - 1)));
  while (payload.size() % 4 != 0) payload.append('=');
  const auto decoded =
      QByteArray::fromBase64Encoding(payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(*decoded);
  // Meaningful only after the conversion to QString above, which does the decoding. Without this
  // check, invalid bytes would pass as replacement characters.
  if (utf8.hasError()) return std::nullopt;
  try {
    engine::Json claims = engine::parseJsonDocument(text.toStdString());
    if (!claims.is_object()) return std::nullopt;
    return claims;
  } catch (const engine::KestrovaError&) {
    return std::nullopt;
  }
}

std::optional<int64_t> jsonWebTokenExpiry(std::string_view token) {
  const auto claims = jsonWebTokenClaims(token);
  if (!claims) return std::nullopt;
  const auto expiry = claims->find("exp");
  if (expiry == claims->end() || !expiry->is_number_integer()) return std::nullopt;
  return expiry->get<int64_t>();
}

bool isJsonWebTokenExpired(std::string_view token, const engine::DateTime& now) {
  const auto expiry = jsonWebTokenExpiry(token);
  // Whole seconds, so that no "exp" overflows: now >= exp exactly when floor(now) >= exp.
  return !expiry || now.microsecondsSinceEpoch() / engine::DateTime::microsecondsPerSecond >= *expiry;
}

}  // namespace kestrova::app
