#pragma once
// What the windows redraw after a command of the session. Every call comes
// after the session's state has changed, so an observer reads the new state
// from the session.

namespace velmar::session {

class SessionObserver {
  public:
    virtual ~SessionObserver() = default;

    // A new day is loaded (from the home or by an import): its race list changed.
    virtual void dayLoaded() {}
    // Race `race` was predicted and is the race shown now.
    virtual void raceShown(int race) { (void)race; }
    // No race is shown any more (an imported day without races).
    virtual void raceCleared() {}
    // The rows of the race shown are in a new order (a header click).
    virtual void rowsSorted() {}
    // The marks, the pattern and the bets of the race shown were evaluated again.
    virtual void betsChanged() {}
    // The typed popularity ranks of race `race` were stored and written.
    virtual void userOddsStored(int race) { (void)race; }

  protected:
    SessionObserver() = default;
    SessionObserver(const SessionObserver&) = default;
    SessionObserver& operator=(const SessionObserver&) = default;
};

} // namespace velmar::session
