// The answer of the provider's sign-in page: byte 0 picks the provider and
// whether the request failed, bytes 1-2 the status code, the rest the body.

#include "fuzz_check.h"
#include "online/http_client.h"
#include "online/sign_in.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace velmar;
using namespace velmar::online;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const std::string provider = (data[0] & 1) ? kNifty : kBiglobe;
    const bool failed = data[0] & 2;
    const long status = data[1] << 8 | data[2];
    std::string_view body(reinterpret_cast<const char*>(data) + 3, size - 3);

    Result<HttpPage> page = failed ? Result<HttpPage>(Error{ErrorKind::Network, "no answer"})
                                   : Result<HttpPage>(HttpPage{status, pageText(body)});
    auto signedIn = signInStatusOf(provider, page);
    if (!signedIn) {
        FUZZ_CHECK(signedIn.error().kind == ErrorKind::Authentication);
        FUZZ_CHECK(signedIn.error().message == kSignInFailed);
        return 0;
    }
    // A page that names the frames comes from a member's sign-in.
    if (!failed && status < 400 && page->text.find(kFramePhrase) != std::string::npos)
        FUZZ_CHECK(*signedIn == SignInStatus::Member);
    // No answer never passes for a sign-in.
    FUZZ_CHECK(!failed);
    return 0;
}
