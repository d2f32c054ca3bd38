// How the list follows the receiver without jumping under the user's
// finger: FollowPolicy decides, from each fix and the passing time, when the
// centre moves (and the distances are recomputed) and when the list is
// sorted again; followCentre carries a decision out on the list. The
// policy is pure: it takes the time as seconds of any clock that does not
// go backwards, so it is tested with made-up times.
#pragma once

#include <optional>

class CacheListSession;

struct FollowStep {
  bool moveCentre = false;  // take the fix as the centre and recompute distances
  bool resort = false;      // refill and sort the list
};

class FollowPolicy {
 public:
  // Smaller moves are the receiver's jitter, not the user's walk.
  static constexpr double kMinMoveMetres = 5.0;
  // The distances change at most once in this time...
  static constexpr double kMinRecomputeSeconds = 1.0;
  // ...and the rows change places at most once in this time.
  static constexpr double kMinResortSeconds = 5.0;

  // A new fix. The first fix after construction or reset() moves the centre
  // and sorts at once.
  FollowStep onFix(double latitude, double longitude, double seconds);
  // Time passes without a new fix: a sort held back may be due now.
  FollowStep onTick(double seconds);
  // Following starts over (GPS switched on again, or a new list).
  void reset() { *this = FollowPolicy(); }

  // The last position handed out as the centre.
  bool hasCentre() const { return centreAt_.has_value(); }

 private:
  bool elapsed(std::optional<double> since, double seconds, double limit) const;

  double centreLatitude_ = 0;
  double centreLongitude_ = 0;
  std::optional<double> centreAt_;
  std::optional<double> sortedAt_;
  bool sortPending_ = false;
};

enum class FollowChange { None, Distances, Rows };

// Carries out a step on the list: a moved centre gets the fix's position
// (the divisor stays), every cache its distance and compass point again,
// and the settings are marked changed, as for any new centre; a re-sort
// applies the filters again and sorts by the list's sort column, keeping
// the user's choice of column. Without a re-sort the rows stay in place
// and only their cells change. No message box: a list the filters empty
// stays empty quietly.
FollowChange followCentre(CacheListSession& session, const FollowStep& step, double latitude, double longitude);
