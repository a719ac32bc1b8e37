#pragma once
// A session over a temporary Velmar home holding a generated race day, an
// observer that writes down what the windows would redraw, and a day-run
// host that writes down how a run met the windows.

#include "data/home.h"
#include "session/session.h"
#include "support/generated_day.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace velmar::session {

// Readable test failures.
inline void PrintTo(const Feedback& f, std::ostream* os) {
    *os << (f.beep ? "beep" : "no beep");
    for (const std::string& m : f.messages) {
        *os << ", \"" << m << "\"";
    }
}

} // namespace velmar::session

namespace velmar::session::test {

// Writes down every call, as "raceShown 2", "dayLoaded" ...
class RecordingObserver final : public SessionObserver {
  public:
    std::vector<std::string> events;

    void dayLoaded() override { events.push_back("dayLoaded"); }
    void raceShown(int race) override { events.push_back("raceShown " + std::to_string(race)); }
    void raceCleared() override { events.push_back("raceCleared"); }
    void rowsSorted() override { events.push_back("rowsSorted"); }
    void betsChanged() override { events.push_back("betsChanged"); }
    void userOddsStored(int race) override {
        events.push_back("userOddsStored " + std::to_string(race));
    }
    // The events since the last call.
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

// A day-run host that records its calls; `abortAfter` races finished, the
// run is asked to stop. With `onWorker` the run's work runs on a thread of
// its own, as the desktop runs it.
struct RecordingRunHost {
    std::vector<std::string> calls;
    std::vector<int> gauge;
    std::vector<std::thread::id> gaugeThreads;
    int abortAfter = -1;
    bool onWorker = false;
    bool progressShownAtBegin = false;
    const Session* session = nullptr;

    DayRunHost host() {
        DayRunHost h;
        if (onWorker) {
            h.runner = [](const std::function<void()>& work) { std::thread(work).join(); };
        }
        h.begin = [this] {
            calls.push_back("begin");
            progressShownAtBegin = session && session->progressShown();
            bets::DayRunCallbacks callbacks;
            callbacks.processEvents = [] {};
            callbacks.abortRequested = [this] {
                return abortAfter >= 0 && int(gauge.size()) > abortAfter;
            };
            callbacks.progress = [this](int percent) {
                gauge.push_back(percent);
                gaugeThreads.push_back(std::this_thread::get_id());
            };
            return callbacks;
        };
        h.end = [this] { calls.push_back("end"); };
        return h;
    }
};

using velmar::testing::writeArchives;
using velmar::testing::writeDay;

// A fixed moment for every prediction.
inline engine::DateTime fixedNow() {
    return {2026, 12, 13, 9 * 3600};
}

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directories(data::gapFolder(home())); }

    const std::filesystem::path& home() const { return dir_.path(); }

    // The session over the home, observed; its day loaded from the home
    // when `withDay` (and race 0 shown).
    Session& start(bool withDay = true) {
        session_ = std::make_unique<Session>(home(), fixedNow);
        session_->addObserver(&observer);
        if (withDay) {
            EXPECT_EQ(session_->openHomeDay(), Feedback{});
            EXPECT_EQ(observer.take(), (std::vector<std::string>{"dayLoaded", "raceShown 0"}));
        }
        return *session_;
    }

    // The home's odds replaced by those of a day a week later.
    void useOddsOfAnotherDay() {
        velmar::testing::TempDir other("velmar-other-day");
        writeDay(other.path(), "20261220", 2, 8);
        std::filesystem::copy_file(data::homeFile(other.path(), data::kOddsFileName),
                                   data::homeFile(home(), data::kOddsFileName),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    RecordingObserver observer;

  private:
    velmar::testing::TempDir dir_{"velmar-session"};
    std::unique_ptr<Session> session_;
};

} // namespace velmar::session::test
