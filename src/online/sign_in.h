#pragma once
// The provider sign-in check: the provider's page tells whether the account is
// a paying member or a guest of the data service.

#include "data/result.h"
#include "online/http_client.h"

#include <string>

namespace velmar::online {

enum class SignInStatus { Member, Guest };

inline constexpr const char* kSignInFailed =
    "認証できませんでした。ユーザーIDとパスワードをお確かめください。";
inline constexpr const char* kFramePhrase = "このページにはフレームが使用されていますが";

// Requests "https://" + authAddress and classifies the answer: the frame
// phrase means a member, "403" ("200" for @nifty) a guest; a refused request
// counts by its status code, no answer as "0". Anything else is kSignInFailed
// (kind Authentication); a refused server certificate fails with its own
// explanation (kind Certificate) instead, since checking the credentials
// would not help.
Result<SignInStatus> checkSignIn(HttpClient& http, const std::string& provider,
                                 const std::string& userId, const std::string& password,
                                 const std::string& authAddress);

// The classification of checkSignIn over the answer to the sign-in request.
Result<SignInStatus> signInStatusOf(const std::string& provider, const Result<HttpPage>& page);

// The status line: the user ID followed by "はBIGLOBEメンバーとして認証されています"
// and its siblings.
std::string signInStatusLine(const std::string& userId, const std::string& provider,
                             SignInStatus status);

} // namespace velmar::online
