// The session's commands that write files or walk through the whole day:
// the import, the bet file, the day exports, the gap data and the
// newsletter pass.

#include "session/session.h"

#include "bets/gap_data.h"
#include "bets/review_record.h"
#include "data/home.h"
#include "data/import.h"
#include "history/history_store.h"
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
    const int remembered = currentRace_;
    progressShown_ = true;
    const bets::DayRunCallbacks callbacks = host.begin ? host.begin() : bets::DayRunCallbacks{};
    const Status ran = run(callbacks);
    progressShown_ = false;
    Feedback feedback;
    if (remembered >= 0 && remembered < day_.raceCount) {
        feedback.add(predictRace(remembered));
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
    auto imported = data::importArchive(home_, archive, day_, host.progress);
    if (!imported) {
        return imported.error();
    }
    // The results the day's horse lines carry, for the review.
    engine::WinModel model;
    if (history::HistoryStore* store = connectedStore()) {
        (void)bets::recordDayResults(*store, imported->day);
        model = bets::winModelForDay(*store, imported->day);
    }
    // The day's gap data, behind the progress of a day-wide run, when they are missing.
    bets::GapDataHost gapData;
    gapData.begin = [this, &host, &model] {
        progressShown_ = true;
        bets::GapDataRun run;
        run.callbacks = host.gapData.begin ? host.gapData.begin() : bets::DayRunCallbacks{};
        run.options = predictOptions();
        run.options.winModel = model;
        run.options.progressShown = true;
        run.store = connectedStore();
        return run;
    };
    gapData.end = [this, &host] {
        progressShown_ = false;
        if (host.gapData.end) {
            host.gapData.end();
        }
    };
    if (auto ensured = bets::ensureGapData(home_, imported->day, gapData); !ensured) {
        // The day shown stays as it was.
        return ensured.error();
    }
    day_ = std::move(imported->day);
    winModel_ = model;
    notify([](SessionObserver& o) { o.dayLoaded(); });
    if (day_.raceCount > 0) {
        return predictRace(0);
    }
    // Odds without a race card: nothing to show.
    prediction_.reset();
    currentRace_ = -1;
    notify([](SessionObserver& o) { o.raceCleared(); });
    return Feedback{};
}

Status Session::writeBetFile(const std::filesystem::path& file) const {
    if (!prediction_ || currentRace_ < 0) {
        return okStatus();
    }
    return bets::writeLinesFile(file, bets::betFileLines(day_, currentRace_, *prediction_));
}

Feedback Session::exportDay(bets::DayExportKind kind, const std::filesystem::path& file,
                            const DayRunHost& host) {
    if (!hasRaces()) {
        return {}; // no day loaded: nothing to write
    }
    return runDay(host, [&](const bets::DayRunCallbacks& callbacks) -> Status {
        engine::PredictOptions options = predictOptions();
        options.progressShown = true;
        // The remembered race is predicted again by runDay, for the windows.
        auto exported = bets::exportDayFile(kind, file, day_, -1, options, callbacks);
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
    return runDay(host, [&](const bets::DayRunCallbacks& callbacks) -> Status {
        engine::PredictOptions options = predictOptions();
        options.progressShown = true;
        auto created = bets::createGapData(day_, gapFile, -1, options, connectedStore(), callbacks);
        return created ? okStatus() : Status(created.error());
    });
}

Feedback Session::newsletterPass(const DayRunHost& host) {
    // The lists are built as the pass defines them; no file is written from them.
    [[maybe_unused]] const NewsletterLists lists = newsletterLists(day_);
    htmlMode_ = true;
    Feedback feedback = runDay(host, [](const bets::DayRunCallbacks& callbacks) {
        if (!(callbacks.abortRequested && callbacks.abortRequested()) && callbacks.progress) {
            callbacks.progress(100);
        }
        return okStatus();
    });
    htmlMode_ = false;
    std::error_code ec;
    std::filesystem::remove(data::homeFile(home_, kNewsletterWorkFile), ec);
    return feedback;
}

} // namespace velmar::session
