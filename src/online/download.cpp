/*
 * Runs one download session for a window or command. prepareDownload fetches the catalogue without
 * credentials, checks the sign-in, stores the credentials and builds items_ from the catalogue
 * entries not already in the data folder. The caller then ticks items, and downloadChecked
 * confirms the total, fetches each ticked item from the bottom up with retries, logs it and
 * removes it from items_. The HttpClient gets TransferEvents copied from the callbacks, so
 * progress, event pumping and abort reach the same caller functions. The credentials are stored
 * only once the sign-in check passes, so until then downloadChecked stops with the
 * missing-credentials error; close removes the catalogue copy.
 */
#include "online/download.h"
#include "data/utf8_path.h"

#include "data/file_io.h"
#include "data/platform.h"
#include "online/purchase_log.h"

#include <thread>

namespace velmar::online {

namespace fs = std::filesystem;

namespace {

// The pause between failed attempts, passed to the wait callback or slept directly.
constexpr std::chrono::milliseconds kRetryPause{1000};

} // namespace

// Asked once a file has failed all three attempts in downloadChecked; a Yes leads to exactly one
// further attempt.
std::string retryQuestion(const std::string& fileName) {
    return fileName + "がダウンロードできませんでした。" + "\r\n\r\n" +
           "再度ダウンロードを試みますか？";
}

// Message of the error returned when that further attempt fails other than by cancel or
// certificate.
std::string finalFailureMessage(const std::string& fileName) {
    return fileName + "がダウンロードできませんでした。" + "\r\n\r\n" +
           "間をあけて再度ダウンロードを試みてください。";
}

// dataFolder_ is built from home_ and http_ from settings_, which works only because both are
// declared before them in the class.
CnxDownload::CnxDownload(fs::path home, OnlineSettings settings, DownloadCallbacks callbacks)
    : home_(std::move(home)), dataFolder_(data::downloadFolder(home_)),
      settings_(std::move(settings)), cb_(std::move(callbacks)), http_(settings_.http) {
    // Only the five transfer callbacks go to the client, replacing any events it had; the window
    // callbacks stay in cb_.
    TransferEvents ev;
    ev.workBegin = cb_.workBegin;
    ev.work = cb_.work;
    ev.workEnd = cb_.workEnd;
    ev.processEvents = cb_.processEvents;
    ev.abortRequested = cb_.abortRequested;
    http_.setEvents(std::move(ev));
}

void CnxDownload::say(const std::string& text) const {
    if (cb_.message)
        cb_.message(text);
}

void CnxDownload::letEventsRun() const {
    if (cb_.processEvents)
        cb_.processEvents();
}

// The caller's wait lets tests shorten the delay or a window service it; without one the calling
// thread sleeps the full second.
void CnxDownload::pause() const {
    if (cb_.wait)
        cb_.wait(kRetryPause);
    else
        std::this_thread::sleep_for(kRetryPause);
}

fs::path CnxDownload::purchaseLogPath() const {
    return data::purchaseLogFile(home_);
}

// Tries up to attempts times, pausing between tries but not after the last. A success, the last
// failure or a cancel ends the loop at once, so a cancelled transfer is never retried. Each try
// sends the current provider_ and credentials. With attempts 3 and three network failures, tries 1
// and 2 are followed by a pause and try 3 returns its error.
Status CnxDownload::fetchWithRetries(const std::string& url, const fs::path& to, int attempts) {
    for (int i = 1;; ++i) {
        Status fetched = http_.fetchToFile(provider_, userId_, password_, url, to);
        if (fetched || i == attempts || fetched.error().kind == ErrorKind::Cancelled)
            return fetched;
        letEventsRun();
        pause();
    }
}

Status CnxDownload::prepareDownload(const std::string& provider, const std::string& userId,
                                    const std::string& password) {
    // The catalogue is public: fetched as "BIGLOBE" without credentials.
    provider_ = kBiglobe;
    // Clearing the credentials before the anonymous fetch means a failure before the sign-in
    // passes leaves none stored.
    userId_.clear();
    password_.clear();
    // Every catalogue failure except a certificate one becomes the same catalogue message; a
    // certificate error keeps its explanation.
    if (Status fetched = fetchWithRetries(settings_.catalogueUrl, cataloguePath(), 3); !fetched) {
        if (fetched.error().kind == ErrorKind::Certificate)
            return fetched;
        return Error{ErrorKind::Network, kCatalogueFailed};
    }
    // A copy that cannot be read after a reported success gets the same message.
    auto bytes = data::readFile(cataloguePath());
    if (!bytes)
        return Error{ErrorKind::Network, kCatalogueFailed};
    IniFile ini = IniFile::parse(*bytes);

    // The check uses the arguments, not the stored members, and the sign-in address the catalogue
    // gives for that provider.
    auto status = checkSignIn(http_, provider, userId, password, authAddress(ini, provider));
    if (!status)
        return status.error();
    statusLine_ = signInStatusLine(userId, provider, *status);

    provider_ = provider;
    userId_ = userId;
    password_ = password;
    // The list is rebuilt on each call, so earlier ticks are lost.
    items_.clear();
    std::vector<CatalogueEntry> entries;
    for (const CatalogueSection& s : kCatalogueSections) {
        // Member status decides which entries each section yields.
        auto part = readCatalogueSection(ini, s, provider, *status == SignInStatus::Member);
        entries.insert(entries.end(), part.begin(), part.end());
    }
    // On this error items_ is already empty, so nothing is offered, though the credentials stay
    // stored.
    auto local = listLocalFiles(dataFolder_);
    if (!local)
        return local.error();
    // offeredEntries filters the entries against the local files; every offer starts unticked.
    for (const CatalogueEntry& e : offeredEntries(entries, *local))
        items_.push_back({e, false});
    listCaption_ = items_.empty() ? kListEmpty : kListHasFiles;
    return okStatus();
}

void CnxDownload::setChecked(size_t index, bool checked) {
    if (index < items_.size())
        items_[index].checked = checked;
}

// Every item with a matching file name is ticked, duplicates included; a name counts as missing
// only when no item matched. Nothing is unticked.
std::vector<std::string> CnxDownload::checkByName(const std::vector<std::string>& names) {
    std::vector<std::string> missing;
    for (const std::string& name : names) {
        bool found = false;
        for (OfferItem& item : items_)
            if (item.entry.fileName == name) {
                item.checked = true;
                found = true;
            }
        if (!found)
            missing.push_back(name);
    }
    return missing;
}

// An empty folder text disables OK whatever is ticked.
bool CnxDownload::okEnabled(const std::string& folderText) const {
    if (folderText.empty())
        return false;
    for (const OfferItem& item : items_)
        if (item.checked)
            return true;
    return false;
}

// Prices are catalogue strings parsed with std::stoll; ticked items priced "300" and "500" give
// 800.
int64_t CnxDownload::checkedTotal() const {
    int64_t total = 0;
    for (const OfferItem& item : items_)
        if (item.checked)
            total += std::stoll(item.entry.price);
    return total;
}

std::string CnxDownload::confirmationText() const {
    return "チェックされたファイルの合計金額は" + std::to_string(checkedTotal()) +
           "円(税込)になります。" + "\r\n\r\n" + "ダウンロードしてもよろしいですか？";
}

Result<DownloadOutcome> CnxDownload::downloadChecked(const fs::path& folder) {
    // Without an ask callback the total counts as not confirmed, so nothing is downloaded.
    if (!cb_.ask || !cb_.ask(confirmationText()))
        return DownloadOutcome::Declined;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directory(folder, ec);
        if (ec)
            return Error{ErrorKind::Io, "フォルダを作成できません: " + data::utf8Of(folder) + " (" +
                                            ec.message() + ")"};
    }
    // The credentials are checked after the folder step, so a folder may be created even when the
    // run stops here.
    if (userId_.empty() || password_.empty())
        return Error{ErrorKind::Authentication, kNoCredentials};
    auto setBusy = [&](bool on) {
        if (cb_.busy)
            cb_.busy(on);
    };
    setBusy(true);
    // Holds the most recent target; as the loop runs upward it ends as the top-most fetched item.
    fs::path last;
    // From the bottom up: the odds archives first, the race cards last.
    auto stopped = [&] {
        setBusy(false);
        return Error{ErrorKind::Cancelled, {}};
    };
    // The index runs from size-1 down to 0. Erasing item i shifts only the items after it, which
    // were already visited, so the indices still to come stay valid and itemFetched gets the row
    // the item had.
    for (size_t i = items_.size(); i-- > 0;) {
        letEventsRun();
        // The stop check comes before the tick check, so a stop is noticed even while unticked
        // items are passed over.
        if (cb_.abortRequested && cb_.abortRequested())
            return stopped();
        if (!items_[i].checked)
            continue;
        const CatalogueEntry entry = items_[i].entry;
        if (cb_.fileStarted)
            cb_.fileStarted(entry.fileName + "をダウンロード中...");
        letEventsRun();
        // The file address is the entry's address with the file name appended; the target keeps
        // that name inside the folder.
        std::string url = entry.address + entry.fileName;
        fs::path target = folder / data::pathFromUtf8(entry.fileName);
        // After three failed attempts the user is asked once; Yes gives one more attempt without a
        // pause, and its failure ends the whole run, leaving the items above unfetched.
        if (Status fetched = fetchWithRetries(url, target, 3); !fetched) {
            if (fetched.error().kind == ErrorKind::Cancelled)
                return stopped();
            if (!cb_.ask || !cb_.ask(retryQuestion(entry.fileName))) {
                setBusy(false);
                return Error{ErrorKind::Cancelled, {}};
            }
            letEventsRun();
            if (Status retried = http_.fetchToFile(provider_, userId_, password_, url, target);
                !retried) {
                if (retried.error().kind == ErrorKind::Cancelled)
                    return stopped();
                setBusy(false);
                // A certificate failure keeps the client's explanation after the file line; other
                // kinds get the final-failure message but keep their kind.
                if (retried.error().kind == ErrorKind::Certificate)
                    return Error{ErrorKind::Certificate, entry.fileName +
                                                             "がダウンロードできませんでした。" +
                                                             "\r\n\r\n" + retried.error().message};
                return Error{retried.error().kind, finalFailureMessage(entry.fileName)};
            }
        }
        last = target;
        // The now callback, when given, fixes the time of the log line.
        const std::tm when = cb_.now ? cb_.now() : data::platform::localTime(std::time(nullptr));
        Status logged = appendPurchaseLog(purchaseLogPath(),
                                          purchaseLogLine(when, entry.fileName, entry.price,
                                                          purchaseAccount(userId_, provider_)));
        // A log failure is only reported through message; the file stays fetched and the loop goes
        // on.
        if (!logged)
            say(logged.error().message);
        // The item leaves the list before the window is told, so the index passed is the row to
        // remove.
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        if (cb_.itemFetched)
            cb_.itemFetched(i);
    }
    // This check catches a stop asked after the last fetch; stopped() also clears busy.
    if (cb_.abortRequested && cb_.abortRequested())
        return stopped(); // the fetched files stay, the import is not begun
    setBusy(false);
    // Only the top-most fetched archive is handed on, and only if it still exists; with nothing
    // ticked, last stays empty and the run completes without an import.
    if (!last.empty() && fs::exists(last, ec) && cb_.importArchive)
        cb_.importArchive(last);
    return DownloadOutcome::Completed;
}

void CnxDownload::close() {
    std::error_code ec;
    // Removal errors, a missing copy among them, are ignored.
    fs::remove(cataloguePath(), ec);
}

} // namespace velmar::online
