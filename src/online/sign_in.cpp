/*
 * Decides whether provider credentials belong to a member or a guest by requesting the sign-in
 * page and searching its text. checkSignIn only sends the request. signInStatusOf does the
 * classification, so it works on any answer passed in.
 */
#include "online/sign_in.h"

namespace velmar::online {

Result<SignInStatus> checkSignIn(HttpClient& http, const std::string& provider,
                                 const std::string& userId, const std::string& password,
                                 const std::string& authAddress) {
    return signInStatusOf(
        provider, http.requestSignInPage(provider, userId, password, "https://" + authAddress));
}

Result<SignInStatus> signInStatusOf(const std::string& provider, const Result<HttpPage>& page) {
    // Failures are turned into text so one search handles every case: no answer becomes "0", and
    // status 404 becomes "404".
    const std::string text = !page                 ? std::string("0")
                             : page->status >= 400 ? std::to_string(page->status)
                                                   : page->text;
    // The frame phrase is checked first, so a page containing it is a member even if it also
    // contains the guest code.
    if (text.find(kFramePhrase) != std::string::npos)
        return SignInStatus::Member;
    // The guest code may appear anywhere in the text. "0" contains neither code, so a request with
    // no answer always goes on to the error branches.
    if (text.find(provider == kNifty ? "200" : "403") != std::string::npos)
        return SignInStatus::Guest;
    // A certificate error keeps its own message; every other failure gets the generic
    // kSignInFailed.
    if (!page && page.error().kind == ErrorKind::Certificate)
        return page.error();
    return Error{ErrorKind::Authentication, kSignInFailed};
}

std::string signInStatusLine(const std::string& userId, const std::string& provider,
                             SignInStatus status) {
    // Only kBiglobe is named BIGLOBE; any other provider is shown as @nifty.
    std::string who = provider == kBiglobe ? "BIGLOBE" : "@nifty";
    return userId + "は" + who + (status == SignInStatus::Member ? "メンバー" : "ゲスト") +
           "として認証されています";
}

} // namespace velmar::online
