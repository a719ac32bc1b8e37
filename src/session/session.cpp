/*
 * Implements the session, which holds the loaded race day, the shown prediction and an optional
 * history connection, and tells its observers after each change. loadDayFromHome replaces day_ and
 * refits winModel_ from a connected store. predictRace builds prediction_ with predictOptions,
 * which gathers the sort, history supplier, clock and win model. Header clicks, user odds and the
 * odds mode then act on that prediction_. The history store is created on the first connectHistory
 * and kept after a disconnect.
 */
#include "session/session.h"

#include "bets/review_record.h"
#include "bets/review_report.h"
#include "data/home.h"
#include "data/import.h"
#include "engine/update_bets.h"
#include "engine/user_odds.h"
#include "history/history_store.h"

#include <algorithm>

namespace velmar::session {

Session::Session(std::filesystem::path home, Clock clock)
    : home_(std::move(home)), clock_(std::move(clock)) {}

Session::~Session() = default;

void Session::addObserver(SessionObserver* observer) {
    observers_.push_back(observer);
}

void Session::removeObserver(SessionObserver* observer) {
    // Erase-remove drops every copy of the pointer; a pointer that was never added changes
    // nothing.
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Session::notify(const std::function<void(SessionObserver&)>& call) {
    // An observer may remove itself while it is told.
    const std::vector<SessionObserver*> observers = observers_;
    for (SessionObserver* o : observers) {
        call(*o);
    }
}

// ---------------------------------------------------------------- history

Status Session::connectHistory(const std::string& server, const std::string& user,
                               const std::string& password) {
    // The store is created once and reused by later connects.
    if (!history_) {
        history_ = std::make_unique<history::HistoryStore>();
    }
    // The server settings are kept before connecting, so historyLocation uses them, and they stay
    // even when the connect fails.
    server_ = server;
    serverUser_ = user;
    serverPassword_ = password;
    const Status connected = history_->connectHistory(historyLocation());
    // Without its history the program still works; the store says why.
    supplier_ = connected ? history_->supplier() : engine::HistorySupplier{};
    // On failure the supplier is empty and the model is market-only, so predictions run without
    // history.
    winModel_ = connected ? bets::winModelForDay(*history_, day_) : engine::WinModel::market();
    return connected;
}

Session::ReviewReader Session::reviewReader() const {
    if (!historyConnected()) {
        return {};
    }
    // The reader captures the location by value and opens its own store on each call, so it never
    // uses history_; a failed connect returns its error.
    return [location =
                historyLocation()](const bets::ReviewRange& range) -> Result<bets::ReviewFigures> {
        history::HistoryStore store;
        if (const Status connected = store.connectHistory(location); !connected) {
            return connected.error();
        }
        auto figures = bets::reviewFigures(store, range);
        // The figures are read; a failure to close this reader's own connection changes none.
        (void)store.disconnectHistory();
        return figures;
    };
}

Status Session::disconnectHistory() {
    if (!historyConnected()) {
        return okStatus();
    }
    // The supplier and model are reset before the store disconnects, so even a failed disconnect
    // leaves predictions without history.
    supplier_ = {};
    winModel_ = engine::WinModel::market();
    return history_->disconnectHistory();
}

bool Session::historyConnected() const {
    return history_ && history_->connected();
}

history::HistoryLocation Session::historyLocation() const {
    // An empty stored password falls back to kHistoryPassword; the user is passed as it stands.
    return {home_, server_,
            serverPassword_.empty() ? std::string(history::kHistoryPassword) : serverPassword_,
            serverUser_};
}

history::HistoryStore* Session::connectedStore() const {
    return historyConnected() ? history_.get() : nullptr;
}

// ---------------------------------------------------------------- state

engine::PredictOptions Session::predictOptions() const {
    engine::PredictOptions o;
    o.sortCode = sortCode_;
    o.history = supplier_;
    // History lookups are skipped while progress is shown.
    o.skipHistory = progressShown_;
    // The clock is called on each call, so every prediction gets its own now.
    o.now = clock_();
    o.home = home_;
    o.winModel = winModel_;
    return o;
}

std::optional<present::WindowSize> Session::windowSize() const {
    if (!prediction_) {
        return std::nullopt; // nothing shown yet: the window keeps its size
    }
    // The header row counts.
    return present::autoResizeWindow(int(prediction_->sortTable.size()) + 1, showThreeRaces_,
                                     autoResize_);
}

// ---------------------------------------------------------------- the day

Result<bool> Session::loadDayFromHome() {
    // Interrupted imports are finished before the day files are read; an error returns before day_
    // changes.
    if (Status finished = data::finishInterruptedImports(home_); !finished) {
        return finished.error();
    }
    auto loaded = data::loadRaceDay(home_, day_);
    if (!loaded) {
        return loaded.error();
    }
    day_ = std::move(loaded->day);
    // Without a connected store, winModel_ keeps its current value.
    if (history::HistoryStore* store = connectedStore()) {
        winModel_ = bets::winModelForDay(*store, day_);
    }
    // Observers are told before the complete flag is returned.
    notify([](SessionObserver& o) { o.dayLoaded(); });
    return loaded->complete;
}

Feedback Session::openHomeDay() {
    std::error_code ec;
    // Both files must exist; an error from exists counts as a missing file, and the call returns
    // an empty Feedback.
    if (!std::filesystem::exists(data::homeFile(home_, data::kRaceFileName), ec) ||
        !std::filesystem::exists(data::homeFile(home_, data::kHorseFileName), ec)) {
        return {};
    }
    const Result<bool> loaded = loadDayFromHome();
    if (!loaded) {
        return Feedback::ofMessage(loaded.error().message);
    }
    // A day that loaded incomplete shows no race.
    return *loaded ? predictRace(0) : Feedback{};
}

// ---------------------------------------------------------------- races

Feedback Session::predictRace(int k) {
    auto result = engine::predictRace(day_, k, predictOptions());
    if (!result) {
        // The race shown stays as it was.
        return Feedback::ofMessage(result.error().message);
    }
    // prediction_ and currentRace_ change only when the prediction succeeds.
    prediction_ = std::move(*result);
    currentRace_ = k;
    Feedback feedback;
    // The prediction's own messages are passed on to the view.
    feedback.messages = prediction_->messages;
    notify([k](SessionObserver& o) { o.raceShown(k); });
    return feedback;
}

Feedback Session::previousRace() {
    // Beeps when no race has been shown yet or the shown race is already race 0.
    if (!currentRace_ || *currentRace_ <= 0) {
        return Feedback::ofBeep();
    }
    return predictRace(*currentRace_ - 1);
}

Feedback Session::nextRace() {
    // With no race shown yet, next means race 0; at race raceCount-1 it beeps.
    const int next = currentRace_ ? *currentRace_ + 1 : 0;
    if (next >= day_.raceCount) {
        return Feedback::ofBeep();
    }
    return predictRace(next);
}

Feedback Session::selectRace() const {
    return hasRaces() ? Feedback{} : Feedback::ofBeep();
}

void Session::headerClick(engine::Column column) {
    // Only a click that applyHeaderClick accepts is kept; sortCode_ then carries the new sort into
    // the next predictRace.
    if (prediction_ && engine::applyHeaderClick(*prediction_, column)) {
        sortCode_ = prediction_->sort.code;
        notify([](SessionObserver& o) { o.rowsSorted(); });
    }
}

// ---------------------------------------------------------------- user odds

void Session::toggleUserOddsMode() {
    // The mode flips even with no prediction shown; the bet suggestions are recomputed only on a
    // shown prediction.
    userOddsMode_ = !userOddsMode_;
    if (prediction_) {
        engine::updateBetSuggestions(*prediction_, day_);
        notify([](SessionObserver& o) { o.betsChanged(); });
    }
}

Feedback Session::changeUserOdds(int32_t horse, int32_t rank) {
    if (!prediction_) {
        return {};
    }
    const auto stored = engine::changeUserOdds(*prediction_, day_, horse, rank, home_);
    if (!stored) {
        // The runners already hold the new ranks; only the file is missing.
        notify([](SessionObserver& o) { o.betsChanged(); });
        return Feedback::ofMessage(stored.error().message);
    }
    // Only a Stored entry notifies; any other entry returns quietly.
    if (*stored == engine::UserOddsEntry::Stored) {
        notify([](SessionObserver& o) { o.betsChanged(); });
        // A prediction is shown, so a race is.
        const int race = currentRace_.value_or(0);
        notify([race](SessionObserver& o) { o.userOddsStored(race); });
    }
    return {};
}

} // namespace velmar::session
