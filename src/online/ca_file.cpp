#include "online/ca_file.h"

#include "data/utf8_path.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>

namespace velmar::online {

Status checkCaFile(const std::filesystem::path& file) {
    if (file.empty()) {
        return Ok{};
    }
    const std::string name = data::utf8Of(file);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return Error{ErrorKind::Certificate, "CA証明書ファイルが見つかりません: " + name};
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "rb"),
                                                            &std::fclose);
    X509* certificate = f ? PEM_read_X509(f.get(), nullptr, nullptr, nullptr) : nullptr;
    if (!certificate) {
        return Error{ErrorKind::Certificate,
                     "CA証明書ファイルに証明書（PEM形式）がありません: " + name};
    }
    X509_free(certificate);
    return Ok{};
}

} // namespace velmar::online
