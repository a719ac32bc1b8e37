#pragma once
// Session: the state of the running program without any window. It holds the
// Velmar home, the loaded race day, the race shown and its prediction, the
// sort and the display switches, the user-odds entry, the history connection
// and the day-wide runs. Its commands return what the user must be told
// (Feedback, or a Result's error) and tell the observers what to redraw; the
// windows are thin views over it.

#include "bets/day_export.h"
#include "bets/gap_data.h"
#include "bets/gap_map.h"
#include "bets/review_figures.h"
#include "data/race_day.h"
#include "data/result.h"
#include "engine/grid_sort.h"
#include "engine/prediction.h"
#include "present/window_size.h"
#include "session/clock.h"
#include "session/feedback.h"
#include "session/session_observer.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::history {
class HistoryStore;
struct HistoryLocation;
} // namespace velmar::history

namespace velmar::session {

// How a day-wide run meets the windows. `begin` runs right before the run
// (the windows go out of sight, its progress shows) and gives the run's
// callbacks; `end` runs once the run is over and the race shown before it is
// shown again.
struct DayRunHost {
    std::function<bets::DayRunCallbacks()> begin;
    std::function<void()> end;
    // Runs the run's work between the two (on another thread, with the
    // callbacks called from there); empty: the work runs right here.
    bets::WorkRunner runner;
};

// What an import shows while it works: the gauge of the extraction (0-100)
// and, when the day's gap data are created, a day-wide run.
struct ImportHost {
    // Called from the runner's thread.
    std::function<void(int percent)> progress;
    // Runs the extraction (on another thread); empty: right here.
    bets::WorkRunner runner;
    DayRunHost gapData;
};

class Session final {
  public:
    explicit Session(std::filesystem::path home, Clock clock = localNow);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Observers are told in the order they were added; each must outlive its
    // registration.
    void addObserver(SessionObserver* observer);
    void removeObserver(SessionObserver* observer);

    // --- the history (Data/QV.FDB of the home)
    // Connects at start; the predictions then look the runners up in it.
    // `server`: "host:path" of a shared history; empty: the home's file.
    // `user` and `password` log in to the server (empty: the built-in ones).
    Status connectHistory(const std::string& server = {}, const std::string& user = {},
                          const std::string& password = {});
    // Disconnects at close; nothing happens when not connected.
    Status disconnectHistory();
    bool historyConnected() const;

    // --- the review
    using ReviewReader = std::function<Result<bets::ReviewFigures>(const bets::ReviewRange&)>;
    // Reads the review's figures of a period through a connection of its own
    // to the history, so a worker thread can run it while the session goes on
    // (it holds nothing of the session). Empty when the history is not
    // connected: nothing is recorded then.
    ReviewReader reviewReader() const;

    // --- state
    const std::filesystem::path& home() const { return home_; }
    const data::RaceDay& day() const { return day_; }
    bool hasRaces() const { return day_.raceCount > 0; }
    // The race shown, or none (before the first prediction, after an import
    // of a day without races).
    const engine::Prediction* prediction() const { return prediction_ ? &*prediction_ : nullptr; }
    // The index of the race shown; none before the first prediction.
    std::optional<int> currentRace() const { return currentRace_; }
    engine::SortCode sortCode() const { return sortCode_; }

    bool showThreeRaces() const { return showThreeRaces_; }
    void setShowThreeRaces(bool on) { showThreeRaces_ = on; }
    bool autoResize() const { return autoResize_; }
    void setAutoResize(bool on) { autoResize_ = on; }
    bool userOddsMode() const { return userOddsMode_; }
    void setUserOddsMode(bool on) { userOddsMode_ = on; }
    bool developerMode() const { return developerMode_; }
    void setDeveloperMode(bool on) { developerMode_ = on; }
    // A day-wide run shows its progress: its predictions look nothing up in
    // the history.
    bool progressShown() const { return progressShown_; }
    void setProgressShown(bool on) { progressShown_ = on; }

    // The options of the next prediction.
    engine::PredictOptions predictOptions() const;
    // The main window's size for the race shown; none when auto-resize is off
    // or no race is shown.
    std::optional<present::WindowSize> windowSize() const;

    // --- the day
    // Reads the day from the home's files on top of the day loaded; true when
    // the race, runner and horse files were all there.
    Result<bool> loadDayFromHome();
    // At start: when the home holds the race and horse files, loads the day
    // and shows race 0 once the load is complete.
    Feedback openHomeDay();
    // Imports an archive: extraction, the day's gap data when they are
    // missing (a day-wide run), then race 0 shown. A failure keeps the day
    // and the race shown as they were.
    Result<Feedback> importArchive(const std::filesystem::path& archive, const ImportHost& host);

    // --- races
    Feedback predictRace(int k);
    // A beep at either end of the day.
    Feedback previousRace();
    Feedback nextRace();
    // A beep when there is no race to choose; otherwise nothing (the view
    // offers the race list).
    Feedback selectRace() const;
    // A click on the header of `column`: the rows in the new order, the sort
    // kept for the next races. Columns that sort nothing do nothing.
    void headerClick(engine::Column column);

    // --- user odds
    void toggleUserOddsMode();
    // The user entered popularity rank `rank` (0: emptied the entry) for
    // horse `horse`; once every runner has a rank they are stored and written.
    Feedback changeUserOdds(int32_t horse, int32_t rank);

    // --- files and day-wide runs
    // The bet file of the race shown.
    Status writeBetFile(const std::filesystem::path& file) const;
    // The external index, CSV or bulk bet file of the whole day.
    Feedback exportDay(bets::DayExportKind kind, const std::filesystem::path& file,
                       const DayRunHost& host);
    // The day's gap file (Gap/YYMMDD.gap), present or not.
    Result<std::filesystem::path> gapFile() const;
    // Asked before the gap data are created.
    std::string gapDataQuestion() const;
    // Creates the day's gap data into `gapFile` (and history rows when
    // connected); refused with a message when the odds are not of the day.
    Feedback createGapData(const std::filesystem::path& gapFile, const DayRunHost& host);
    // The day's gap map, for its window. When the gap file is missing, `ask`
    // is asked gapDataQuestion() and on yes the gap data are created first.
    // No map: no races, the question declined, or no gap file after all; the
    // feedback says what the user must be told.
    struct GapMapOpened {
        Feedback feedback;
        std::optional<bets::GapMap> map;
    };
    GapMapOpened openGapMap(const std::function<bool(const std::string& question)>& ask,
                            const DayRunHost& host);
    // The newsletter page of the day in `folder` (newsletterFileName).
    std::filesystem::path newsletterFile(const std::filesystem::path& folder) const;
    // The developer newsletter command: the page of the day's races written
    // into `folder` (nothing when stopped), then the race shown predicted
    // again in HTML mode and the work file removed. Tells the file written.
    Feedback newsletterPass(const std::filesystem::path& folder, const DayRunHost& host);

  private:
    template <class Run> Feedback runDay(const DayRunHost& host, Run&& run);
    history::HistoryStore* connectedStore() const;
    history::HistoryLocation historyLocation() const;
    void notify(const std::function<void(SessionObserver&)>& call);

    std::filesystem::path home_;
    Clock clock_;
    data::RaceDay day_;
    std::optional<engine::Prediction> prediction_;
    std::optional<int> currentRace_;
    engine::SortCode sortCode_ = engine::SortCode::Horse;
    bool showThreeRaces_ = false;
    bool autoResize_ = false;
    bool userOddsMode_ = false;
    bool developerMode_ = false;
    bool htmlMode_ = false;
    bool progressShown_ = false;
    std::string server_; // the history's server, empty for the home's file
    std::string serverUser_;
    std::string serverPassword_;
    std::unique_ptr<history::HistoryStore> history_;
    engine::HistorySupplier supplier_;
    // The win-chance model for the day shown, read when the day or the
    // history changes (never on a race change).
    engine::WinModel winModel_;
    std::vector<SessionObserver*> observers_;
};

// The win and place bet lines of every horse of a gap map, written as a bet
// file for the Vantage software.
Status writeGapBetFile(const bets::GapMap& map, const std::filesystem::path& file);

} // namespace velmar::session
