#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// One-time sign-in codes and sign-in links in a message's subject and text. Heuristics over text that must
// not take order numbers, prices, years, phone or room numbers or coupons for codes. Pure; every miss is
// "nothing found".
namespace CodeDetector {

// A code near a mention of a code (lenient), or only in a message that reads as a verification message as
// a whole (`requiresVerificationContext`). Spaces are removed from the result, and hyphens from an
// all-digit code.
std::optional<QString> code(QStringView subject, QStringView text, bool requiresVerificationContext);

// The first link of a sign-in mail that looks like a sign-in link, with "&amp;" decoded.
std::optional<QString> magicLink(QStringView subject, const std::optional<QString> &html, QStringView text);

// Whether a text speaks of a code ("promo code", "zip code" and their kind do not count).
bool namesCode(QStringView text);

} // namespace CodeDetector
