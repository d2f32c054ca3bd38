/*
 * Turns fixes and passing time into two separate decisions, moving the centre and sorting the
 * rows, and applies them to the session. A move that comes too soon after a sort leaves
 * sortPending_ set, and a later onFix or onTick releases it.
 */
#include "gps/gps_follow.h"

#include "cachelist/cache_list_session.h"
#include "geo/geodesy.h"

bool FollowPolicy::elapsed(std::optional<double> since, double seconds, double limit) const {
  // A clock that went backwards counts as time enough, so nothing stalls.
  return !since || seconds - *since >= limit || seconds < *since;
}

FollowStep FollowPolicy::onFix(double latitude, double longitude, double seconds) {
  FollowStep step;
  if (!centreAt_) {
    step.moveCentre = true;
    step.resort = true;
  } else if (elapsed(centreAt_, seconds, kMinRecomputeSeconds) &&
             inverse(centreLatitude_, centreLongitude_, latitude, longitude).metres > kMinMoveMetres) {
    step.moveCentre = true;
  }
  if (step.moveCentre) {
    centreLatitude_ = latitude;
    centreLongitude_ = longitude;
    centreAt_ = seconds;
    if (!step.resort) sortPending_ = true;
  }
  if (step.resort) {
    sortedAt_ = seconds;
    sortPending_ = false;
    return step;
  }
  // A fix also counts as a tick, so a held sort comes due even when this fix did not move the
  // centre.
  step.resort = onTick(seconds).resort;
  return step;
}

FollowStep FollowPolicy::onTick(double seconds) {
  FollowStep step;
  if (sortPending_ && elapsed(sortedAt_, seconds, kMinResortSeconds)) {
    step.resort = true;
    sortedAt_ = seconds;
    sortPending_ = false;
  }
  return step;
}

FollowChange followCentre(CacheListSession& session, const FollowStep& step, double latitude, double longitude) {
  // Distances are recomputed before the refill, so the filters and the sort work on those from the
  // new centre.
  if (step.moveCentre) {
    session.centre.set(latitude, longitude);
    updateDistances(session.database(), session.centre);
    session.markDirty();
  }
  if (step.resort) {
    session.fillRows();
    session.sort();
    return FollowChange::Rows;
  }
  if (!step.moveCentre) return FollowChange::None;
  for (size_t row = 0; row < session.rows().size(); ++row) session.refreshRow(row);
  return FollowChange::Distances;
}
