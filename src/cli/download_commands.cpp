// Downloading CNX data from the data service: sign in through the provider,
// list what is on offer, buy and fetch chosen archives, import the top one.

#include "cli/commands.h"
#include "data/import.h"
#include "data/platform.h"
#include "data/race_day.h"
#include "data/text.h"
#include "data/utf8_path.h"
#include "online/download.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace velmar::cli {

namespace {

namespace fs = std::filesystem;

// Every option of the download command; registerDownloadCommands binds CLI11 options to these
// fields and runDownload reads them after parsing.
struct DownloadOptions {
    std::string home;
    std::string provider;
    std::string user;
    std::string password;
    std::string catalogue = online::kDefaultCatalogueUrl;
    std::string caFile;
    std::string proxy;
    std::string proxyUser;
    std::string proxyPassword;
    // list and get exclude each other: runDownload rejects both set as well as neither set.
    bool list = false;
    std::vector<std::string> get;
    std::string dir;
    bool yes = false;
    bool json = false;
};

// Message texts use CR LF (they are the program's own); the terminal gets LF.
std::string forTerminal(std::string text) {
    return data::replaceAll(std::move(text), "\r\n", "\n");
}

// The question goes to stderr. With assumeYes it echoes "y" and answers yes without reading stdin.
// Otherwise only an answer whose first non-blank character is y or Y counts as yes, and an empty
// line or end of input counts as no.
bool askOnTerminal(const std::string& question, bool assumeYes) {
    std::cerr << forTerminal(question) << (assumeYes ? " [y/N] y" : " [y/N] ") << std::flush;
    if (assumeYes) {
        std::cerr << std::endl;
        return true;
    }
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    answer = data::trim(answer);
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

// Splits at the last colon, so "proxy.local:8080" gives host "proxy.local" and port 8080. A
// missing colon, an empty host, a non-numeric port or a port outside 1 to 65535 returns false and
// leaves proxy unchanged.
bool parseProxy(const std::string& text, online::ProxySettings& proxy) {
    size_t colon = text.rfind(':');
    const std::optional<int32_t> port =
        colon == std::string::npos ? std::nullopt : data::tryIntOf(text.substr(colon + 1));
    if (colon == 0 || !port || *port <= 0 || *port > 65535)
        return false;
    proxy.host = text.substr(0, colon);
    proxy.port = *port;
    return true;
}

void runDownload(const DownloadOptions& o) {
    if (o.provider != online::kBiglobe && o.provider != online::kNifty) {
        fail("プロバイダーは BIGLOBE または @nifty を指定してください");
        return;
    }
    // Equal values mean both or neither was given, so this one comparison rejects both cases.
    if (o.list == !o.get.empty()) {
        fail("--list または --get のどちらか一方を指定してください");
        return;
    }
    const fs::path home = data::resolveHome(o.home);
    std::error_code ec;
    // The home folder is created first so that the download and any import have a place to write.
    fs::create_directories(home, ec);
    if (ec) {
        fail("ホームフォルダを作成できません: " + data::utf8Of(home) + " (" + ec.message() + ")");
        return;
    }

    online::OnlineSettings settings;
    settings.catalogueUrl = o.catalogue;
    settings.http.caFile = o.caFile;
    if (!o.proxy.empty() && !parseProxy(o.proxy, settings.http.proxy)) {
        fail("プロキシは HOST:PORT の形で指定してください: " + o.proxy);
        return;
    }
    settings.http.proxy.user = o.proxyUser;
    settings.http.proxy.password = o.proxyPassword;

    bool anyFailure = false;
    std::string importSummary;
    online::DownloadCallbacks cb;
    cb.ask = [&](const std::string& q) { return askOnTerminal(q, o.yes); };
    // Every message from the download is printed and counts as a failure, so the command ends with
    // status 1 even when the files arrived.
    cb.message = [&](const std::string& m) {
        std::cerr << forTerminal(m) << std::endl;
        anyFailure = true;
    };
    cb.fileStarted = [](const std::string& t) { std::cerr << t << std::endl; };
    // A successful import only stores a summary that is printed after the file paths; a failed
    // import is reported at once and marks the run as failed.
    cb.importArchive = [&](const fs::path& archive) {
        (void)data::createHomeFolders(home); // the import reports what then fails
        auto imported = importIntoHome(home, archive);
        if (!imported) {
            std::cerr << forTerminal(imported.error().message) << std::endl;
            anyFailure = true;
            return;
        }
        importSummary = data::utf8Of(archive.filename()) + " を取り込みました (" +
                        std::to_string(imported->imported.day.raceCount) + " レース)";
    };
    cb.abortRequested = [] { return data::platform::stopRequested(); };
    online::CnxDownload download(home, settings, cb);
    const fs::path folder =
        o.dir.empty() ? data::downloadFolder(home) : fs::absolute(data::pathFromUtf8(o.dir));
    download.setDataFolder(folder);

    const char* kStopped = "ダウンロードを中断しました。取得を終えたファイルだけが保存され、"
                           "購入履歴に記録されています。";
    // When sign-in fails while a stop was requested, the stop message and status 130 replace the
    // error text.
    if (Status prepared = download.prepareDownload(o.provider, o.user, o.password); !prepared) {
        if (data::platform::stopRequested()) {
            download.close();
            failStopped(kStopped);
            return;
        }
        fail(forTerminal(prepared.error().message));
        return;
    }
    if (o.list) {
        if (o.json) {
            nlohmann::json files = nlohmann::json::array();
            // In JSON output the price text is turned into a number; the text listing prints it as
            // it stands with a yen suffix.
            for (const auto& item : download.items())
                files.push_back({{"file", item.entry.fileName},
                                 {"kind", item.entry.kind},
                                 {"price", std::stoll(item.entry.price)},
                                 {"address", item.entry.address}});
            std::cout << nlohmann::json{{"status", download.statusLine()}, {"files", files}}.dump(2)
                      << std::endl;
        } else {
            std::cout << download.statusLine() << "\n" << download.listCaption() << "\n";
            for (const auto& item : download.items())
                std::cout << item.entry.fileName << "\t" << item.entry.kind << "\t"
                          << item.entry.price << "円\n";
            std::cout << std::flush;
        }
        download.close();
        return;
    }

    std::cout << download.statusLine() << std::endl;
    // Every requested name is checked against the offered list before anything is bought, so one
    // unavailable name ends the command without downloading.
    auto missing = download.checkByName(o.get);
    if (!missing.empty()) {
        std::string names;
        for (const auto& m : missing)
            names += (names.empty() ? "" : ", ") + m;
        fail("現在ダウンロードできないファイルです: " + names);
        download.close();
        return;
    }
    const auto outcome = download.downloadChecked(folder);
    download.close();
    // The stop request is checked before the outcome, so a stopped download ends with status 130
    // whatever the outcome holds.
    if (data::platform::stopRequested()) {
        failStopped(kStopped);
        return;
    }
    if (!outcome) {
        // A given-up file was the user's own answer: nothing more to say.
        if (outcome.error().kind == ErrorKind::Cancelled)
            setExitCode(1);
        else
            fail(forTerminal(outcome.error().message));
        return;
    }
    if (*outcome == online::DownloadOutcome::Declined) {
        fail("ダウンロードを中止しました");
        return;
    }
    // The printed paths are the requested names joined to the download folder, one per line,
    // followed by the import summary when an import succeeded.
    for (const std::string& name : o.get)
        std::cout << data::utf8Of(folder / data::pathFromUtf8(name)) << std::endl;
    if (!importSummary.empty())
        std::cout << importSummary << std::endl;
    if (anyFailure)
        setExitCode(1);
}

} // namespace

void registerDownloadCommands(CLI::App& app) {
    // The options live in a shared_ptr captured by the callback, so they outlive this function and
    // CLI11 fills them before the callback runs.
    auto o = std::make_shared<DownloadOptions>();
    CLI::App* cmd = app.add_subcommand(
        "download", "CNX データをダウンロードします（プロバイダー認証、一覧、購入、取り込み）");
    cmd->add_option("--home", o->home, "Velmar のホームフォルダ");
    cmd->add_option("--provider", o->provider, "BIGLOBE または @nifty")->required();
    cmd->add_option("--user", o->user, "プロバイダーのユーザーID")->required();
    cmd->add_option("--password", o->password, "プロバイダーのパスワード")->required();
    cmd->add_option("--catalogue", o->catalogue,
                    "データサービスの設定ファイル (settei.txt) のアドレス")
        ->capture_default_str();
    cmd->add_option("--ca-file", o->caFile, "サーバー証明書を検証する CA 証明書ファイル (PEM)");
    cmd->add_option("--proxy", o->proxy, "プロキシサーバー HOST:PORT");
    cmd->add_option("--proxy-user", o->proxyUser, "プロキシの認証ID");
    cmd->add_option("--proxy-password", o->proxyPassword, "プロキシの認証パスワード");
    cmd->add_flag("--list", o->list, "ダウンロードできるファイルを表示します");
    // --get takes a comma-separated list, which CLI11 splits into separate names.
    cmd->add_option("--get", o->get, "ダウンロードするファイル名（カンマ区切り）")->delimiter(',');
    cmd->add_option("--dir", o->dir, "保存先フォルダ（既定: ホーム/CNX）");
    cmd->add_flag("--yes", o->yes, "確認にすべて「はい」と答えます");
    cmd->add_flag("--json", o->json, "--list の結果を JSON で出力します");
    cmd->callback([o] { runDownload(*o); });
}

} // namespace velmar::cli
