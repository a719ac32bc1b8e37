// The session's commands that write files or walk through the whole day:
// the import, the bet file, the day exports, the gap data and the
// newsletter pass.

#include "session/session.h"

#include "bets/gap_data.h"
#include "data/home.h"
#include "data/import.h"
#include "data/utf8_path.h"
#include "history/history_store.h"
#include "session/day_import.h"
#include "session/newsletter.h"

namespace velmar::session {

namespace {

// The newsletter pass's work file in the home.
constexpr const char* kNewsletterWorkFile = "tk.tmp";

} // namespace

// A day-wide run as the user sees it: the progress shown (no history
// lookups) while `run` works, then the race shown before predicted again,
// then the windows back. Messages: the remembered race's, then the run's error.
template <class Run> Feedback Session::runDay(const DayRunHost& host, Run&& run) {
    const std::optional<int> remembered = currentRace_;
    progressShown_ = true;
    const bets::DayRunCallbacks callbacks = host.begin ? host.begin() : bets::DayRunCallbacks{};
    // The work touches nothing of the session: it may run on another thread.
    Status ran = okStatus();
    const auto work = [&] { ran = run(callbacks); };
    if (host.runner) {
        host.runner(work);
    } else {
        work();
    }
    progressShown_ = false;
    Feedback feedback;
    if (remembered && *remembered < day_.raceCount) {
        feedback.add(predictRace(*remembered));
    }
    if (host.end) {
        host.end();
    }
    if (!ran) {
        feedback.messages.push_back(ran.error().message);
    }
    return feedback;
}

Result<Feedback> Session::importArchive(const std::filesystem::path& archive,
                                        const ImportHost& host) {
    DayImportHost steps;
    steps.progress = host.progress;
    steps.runner = host.runner;
    steps.history = [this] { return connectedStore(); };
    // The day's gap data, behind the progress of a day-wide run, when they are missing.
    bets::GapDataHost& gapData = steps.gapData;
    gapData.begin = [this, &host] {
        progressShown_ = true;
        bets::GapDataRun run;
        run.callbacks = host.gapData.begin ? host.gapData.begin() : bets::DayRunCallbacks{};
        run.options = predictOptions();
        run.options.skipHistory = true;
        run.store = connectedStore();
        run.runner = host.gapData.runner;
        return run;
    };
    gapData.end = [this, &host] {
        progressShown_ = false;
        if (host.gapData.end) {
            host.gapData.end();
        }
    };
    auto imported = importDay(home_, archive, day_, steps);
    if (!imported) {
        // The day shown stays as it was.
        return imported.error();
    }
    day_ = std::move(imported->imported.day);
    winModel_ = imported->winModel;
    notify([](SessionObserver& o) { o.dayLoaded(); });
    if (day_.raceCount > 0) {
        return predictRace(0);
    }
    // Odds without a race card: nothing to show.
    prediction_.reset();
    currentRace_.reset();
    notify([](SessionObserver& o) { o.raceCleared(); });
    return Feedback{};
}

Status Session::writeBetFile(const std::filesystem::path& file) const {
    if (!prediction_ || !currentRace_) {
        return okStatus();
    }
    return bets::writeLinesFile(file, bets::betFileLines(day_, *currentRace_, *prediction_));
}

Feedback Session::exportDay(bets::DayExportKind kind, const std::filesystem::path& file,
                            const DayRunHost& host) {
    if (!hasRaces()) {
        return {}; // no day loaded: nothing to write
    }
    engine::PredictOptions options = predictOptions();
    options.skipHistory = true;
    return runDay(host, [&](const bets::DayRunCallbacks& callbacks) -> Status {
        // The remembered race is predicted again by runDay, for the windows.
        auto exported = bets::exportDayFile(kind, file, day_, std::nullopt, options, callbacks);
        // Nothing was written on an error; an earlier file of that name is as it was.
        return exported ? okStatus() : Status(exported.error());
    });
}

Result<std::filesystem::path> Session::gapFile() const {
    return data::gapFile(home_, day_);
}

std::string Session::gapDataQuestion() const {
    return bets::gapDataQuestion(day_);
}

Feedback Session::createGapData(const std::filesystem::path& gapFile, const DayRunHost& host) {
    if (!data::oddsOfSameDay(day_)) {
        return Feedback::ofMessage(bets::kOddsNotSameDayMessage);
    }
    engine::PredictOptions options = predictOptions();
    options.skipHistory = true;
    history::HistoryStore* store = connectedStore();
    return runDay(host, [&](const bets::DayRunCallbacks& callbacks) -> Status {
        auto created = bets::createGapData(day_, gapFile, std::nullopt, options, store, callbacks);
        return created ? okStatus() : Status(created.error());
    });
}

Session::GapMapOpened
Session::openGapMap(const std::function<bool(const std::string& question)>& ask,
                    const DayRunHost& host) {
    GapMapOpened opened;
    if (!hasRaces()) {
        return opened;
    }
    const auto file = gapFile();
    if (!file) {
        opened.feedback = Feedback::ofMessage(file.error().message);
        return opened;
    }
    std::error_code ec;
    if (!std::filesystem::exists(*file, ec)) {
        if (!ask(gapDataQuestion())) {
            return opened;
        }
        opened.feedback = createGapData(*file, host);
        if (!std::filesystem::exists(*file, ec)) {
            return opened; // refused, failed or cancelled: the next command asks again
        }
    }
    auto map = bets::loadGapMap(*file, day_);
    if (!map) {
        opened.feedback.add(Feedback::ofMessage(map.error().message));
        return opened;
    }
    opened.map = std::move(*map);
    return opened;
}

Status writeGapBetFile(const bets::GapMap& map, const std::filesystem::path& file) {
    return bets::writeLinesFile(file, bets::gapBetLines(map).lines);
}

std::filesystem::path Session::newsletterFile(const std::filesystem::path& folder) const {
    return folder / data::pathFromUtf8(newsletterFileName(day_));
}

Feedback Session::newsletterPass(const std::filesystem::path& folder, const DayRunHost& host) {
    if (!hasRaces()) {
        return {}; // no day loaded: nothing to write
    }
    std::string told;
    htmlMode_ = true;
    Feedback feedback = runDay(host, [&](const bets::DayRunCallbacks& callbacks) -> Status {
        auto exported = exportNewsletter(day_, folder, predictOptions(), callbacks);
        if (!exported) {
            return exported.error();
        }
        told = exported->run.cancelled
                   ? std::string(kNewsletterStoppedMessage)
                   : std::string(kNewsletterWrittenMessage) + "\r\n" + data::utf8Of(exported->file);
        return okStatus();
    });
    htmlMode_ = false;
    if (!told.empty()) {
        feedback.messages.push_back(told);
    }
    std::error_code ec;
    std::filesystem::remove(data::homeFile(home_, kNewsletterWorkFile), ec);
    return feedback;
}

} // namespace velmar::session
