// velmar-cli download against the loopback service: list, buy, log, import.

#include "data/sjis.h"
#include "support/background_process.h"
#include "support/generated_day.h"
#include "support/program_run.h"
#include "test_service.h"

#include <gtest/gtest.h>

#include <csignal>

namespace velmar::online {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::TestService;
using testing::ProgramRun;
using testing::readBytes;

// velmar-cli with `args`, answering its questions with `input`.
ProgramRun runCli(const std::vector<std::string>& args, const std::string& input) {
    return testing::runCli(args, {.input = input});
}

const char* kCliCatalogue = "[SITE_AUTH]\r\nURLB=@HOST@/auth/biglobe\r\nURLN=@HOST@/auth/nifty\r\n"
                            "[SITE_DATA_GUEST]\r\nURLB=@HOST@/data/guest/\r\n"
                            "[SITE_DATA_MEMBER]\r\nURLB=@HOST@/data/member/\r\n"
                            "[SYUTSUBA+KYOUSOUBA_ALL]\r\nPATHB=g/,m/\r\nPRICE=300,200\r\n"
                            "FILE=hz261213.lzh\r\n"
                            "[OZZ]\r\nPATHB=o/\r\nPRICE=100,30\r\nFILE=j261213.lzh\r\n";

struct CliSession {
    TestService service;
    TempDir tmp;
    fs::path home;

    explicit CliSession(const std::string& catalogue = kCliCatalogue) : home(tmp.path() / "home") {
        service.putCatalogue("settei.txt", catalogue);
        // A real day's archives, so the import has something to load.
        const auto made = testing::writeGeneratedDay(
            tmp.path() / "made",
            {.date = "20261213", .races = 2, .asArchives = true, .standardData = false});
        for (const fs::path& p : made.archives)
            service.putFile(p.filename().string(), readBytes(p));
    }

    std::vector<std::string> args(const std::string& user, std::vector<std::string> more) const {
        std::vector<std::string> a = {"download",
                                      "--home",
                                      testing::argOf(home),
                                      "--provider",
                                      "BIGLOBE",
                                      "--user",
                                      user,
                                      "--password",
                                      "secret",
                                      "--catalogue",
                                      service.http("/cat/settei.txt"),
                                      "--ca-file",
                                      service.caFile()};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
};

TEST(CliDownload, ListsTheOfferWithPrices) {
    CliSession s;
    ProgramRun r = runCli(s.args("member", {"--list"}), "");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "memberはBIGLOBEメンバーとして認証されています\n"
                     "ダウンロードしたいファイルにチェックをしてOKボタンを押してください\n"
                     "hz261213.lzh\t出馬表+競走馬\t210円\n"
                     "j261213.lzh\t予想オッズ\t31円\n");
    EXPECT_FALSE(fs::exists(s.home / "settei.txt")); // removed when done

    ProgramRun bad =
        runCli({"download", "--home", testing::argOf(s.home), "--provider", "BIGLOBE", "--user",
                "member", "--password", "wrong", "--catalogue", s.service.http("/cat/settei.txt"),
                "--ca-file", s.service.caFile(), "--list"},
               "");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "認証できませんでした。ユーザーIDとパスワードをお確かめください。\n");
    EXPECT_EQ(bad.out, "");
}

TEST(CliDownload, BuysLogsAndImportsTheTopMost) {
    CliSession s;
    // Answering "n" to the total stops before anything is fetched.
    ProgramRun no = runCli(s.args("guest", {"--get", "hz261213.lzh,j261213.lzh"}), "n\n");
    EXPECT_EQ(no.exitCode, 1);
    EXPECT_EQ(no.err, "チェックされたファイルの合計金額は420円(税込)になります。\n\n"
                      "ダウンロードしてもよろしいですか？ [y/N] ダウンロードを中止しました\n");
    EXPECT_EQ(no.out, "guestはBIGLOBEゲストとして認証されています\n");
    EXPECT_TRUE(s.service.wireFor("/data/").empty());

    ProgramRun r = runCli(s.args("guest", {"--get", "hz261213.lzh,j261213.lzh", "--yes"}), "");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(s.home / "CNX" / "hz261213.lzh"));
    EXPECT_TRUE(fs::exists(s.home / "CNX" / "j261213.lzh"));
    std::string log = data::sjisToUtf8(readBytes(s.home / "kakin.log"));
    auto lines = log.find("j261213.lzh    105円    guest@BIGLOBE\r\n");
    auto second = log.find("hz261213.lzh    315円    guest@BIGLOBE\r\n");
    EXPECT_NE(lines, std::string::npos) << log;
    EXPECT_NE(second, std::string::npos) << log;
    EXPECT_LT(lines, second); // the odds archive first, from the bottom up
    // The race card (top-most) was imported together with its odds companion.
    EXPECT_TRUE(fs::exists(s.home / "cnx_den1.vd2"));
    EXPECT_TRUE(fs::exists(s.home / "cnx_ods.vd2"));
    EXPECT_TRUE(fs::exists(s.home / "Gap" / "261213.gap"));
    EXPECT_NE(r.out.find("hz261213.lzh を取り込みました (2 レース)"), std::string::npos) << r.out;

    // Both are on disk now: nothing more is offered, and asking for one fails.
    ProgramRun again = runCli(s.args("guest", {"--get", "hz261213.lzh", "--yes"}), "");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err, "現在ダウンロードできないファイルです: hz261213.lzh\n");
}

// Ctrl+C or kill while an archive is being fetched: the transfer is given up
// and nothing of it is written, the archive fetched before it stays and is
// the only one in the purchase log, nothing is imported, the status is 130.
// Killed outright (SIGKILL) at that moment, the same holds for the files the
// user sees (only the hidden temporary may stay). The next run works and
// still offers the archive that was given up.
TEST(CliDownload, AStopRequestGivesUpTheFileInProgress) {
    for (int signal : {SIGINT, SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        // The race card comes from a path where the server stops halfway.
        std::string catalogue = kCliCatalogue;
        catalogue.replace(catalogue.find("PATHB=g/,m/"), 11, "PATHB=g/,stall/");
        CliSession s(catalogue);
        testing::BackgroundProcess run(
            testing::builtProgram("velmar-cli"),
            s.args("member", {"--get", "hz261213.lzh,j261213.lzh", "--yes"}),
            s.tmp.path() / "stdout.txt", s.tmp.path() / "stderr.txt");
        const fs::path folder = s.home / "CNX";
        // Stopped once the odds file is in and logged (the log line follows
        // the file) and the race card is halfway.
        const auto oddsFileLogged = [&] {
            std::error_code ec;
            if (!fs::exists(folder / "j261213.lzh", ec) || !fs::exists(s.home / "kakin.log", ec))
                return false;
            return readBytes(s.home / "kakin.log").find("j261213.lzh") != std::string::npos;
        };
        ASSERT_TRUE(run.waitFor([&] {
            for (const fs::path& t : testing::leftoverTemporaries(folder)) {
                std::error_code ec;
                if (fs::file_size(t, ec) > 0 && oddsFileLogged())
                    return true;
            }
            return false;
        })) << readBytes(s.tmp.path() / "stderr.txt");
        run.signal(signal);
        const bool killed = signal == SIGKILL;
        EXPECT_EQ(run.wait(), killed ? 128 + SIGKILL : 130);
        const std::string err = readBytes(s.tmp.path() / "stderr.txt");
        if (!killed) {
            EXPECT_NE(err.find("ダウンロードを中断しました。"), std::string::npos) << err;
            EXPECT_EQ(testing::leftoverTemporaries(s.home), std::vector<fs::path>{});
        }
        EXPECT_TRUE(readBytes(folder / "j261213.lzh") ==
                    readBytes(s.tmp.path() / "made" / "j261213.lzh"));
        EXPECT_FALSE(fs::exists(folder / "hz261213.lzh"));
        const std::string log = data::sjisToUtf8(readBytes(s.home / "kakin.log"));
        EXPECT_NE(log.find("j261213.lzh"), std::string::npos) << log;
        EXPECT_EQ(log.find("hz261213.lzh"), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(s.home / "cnx_den1.vd2"));

        ProgramRun next = runCli(s.args("member", {"--list"}), "");
        EXPECT_EQ(next.exitCode, 0) << next.err;
        EXPECT_NE(next.out.find("hz261213.lzh"), std::string::npos) << next.out;
        EXPECT_EQ(next.out.find("j261213.lzh"), std::string::npos) << next.out;
    }
}

} // namespace
} // namespace velmar::online
