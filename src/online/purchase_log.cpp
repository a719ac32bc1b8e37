/*
 * Builds lines for the purchase log and appends them to it. purchaseAccount forms the account part
 * that purchaseLogLine expects. purchaseLogLine stamps the line with the time. appendPurchaseLog
 * converts the line to Shift-JIS, adds CR LF and appends it. A log with every write bit cleared is
 * left untouched, and that counts as success.
 */
#include "online/purchase_log.h"
#include "data/utf8_path.h"

#include "data/platform.h"
#include "data/sjis.h"

#include <cstdio>

namespace velmar::online {

namespace fs = std::filesystem;

std::string purchaseLogLine(const std::tm& when, const std::string& fileName,
                            const std::string& price, const std::string& account) {
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions. The 80-byte buffer
    // leaves room for fields that are out of range and print wider than their two or four digits.
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d", when.tm_year + 1900,
                  when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
    return std::string(stamp) + "    " + fileName + "    " + price + "円" + "    " + account;
}

std::string purchaseAccount(const std::string& userId, const std::string& provider) {
    // Only the exact string "BIGLOBE" gets "@BIGLOBE". Every other provider, including an empty
    // one, is written as "@nifty".
    return userId + (provider == "BIGLOBE" ? "@BIGLOBE" : "@nifty");
}

Status appendPurchaseLog(const fs::path& logFile, const std::string& line) {
    std::error_code ec;
    // If the exists check itself fails, ec is set and the file is treated as missing, so the
    // append is still attempted and any error comes from it.
    if (fs::exists(logFile, ec)) {
        // The read-only attribute: no write permission for anyone.
        fs::perms p = fs::status(logFile, ec).permissions();
        // If reading the status fails, the function goes on to the append instead of skipping the
        // line.
        if (!ec && (p & (fs::perms::owner_write | fs::perms::group_write |
                         fs::perms::others_write)) == fs::perms::none)
            return okStatus();
    }
    // Every failure becomes one Io error that names the file in UTF-8 and appends the underlying
    // message in parentheses.
    auto cannotWrite = [&](const Error& why) {
        return Error{ErrorKind::Io, "購入記録を書き込めません: " + data::utf8Of(logFile) + " (" +
                                        why.message + ")"};
    };
    auto log = data::platform::openForAppend(logFile);
    if (!log)
        return cannotWrite(log.error());
    if (Status s = log->write(data::utf8ToSjis(line) + "\r\n"); !s)
        return cannotWrite(s.error());
    // Close is checked on its own, so a failure reported only when closing still comes back as an
    // error.
    if (Status s = log->close(); !s)
        return cannotWrite(s.error());
    return okStatus();
}

} // namespace velmar::online
