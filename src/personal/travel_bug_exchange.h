// The travel bug exchange of a field note, without a window: which travel
// bugs a cache and the user's inventory offer, the moves between them
// (applied at once to the cache and to the user's list), and the pending
// moves that become the note's "Took"/"Left" lines when the exchange ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

class Geocache;
class MyTravelBug;
class MyTravelBugList;
class TravelBug;

enum class TravelBugMove { Took, Left };

class TravelBugExchangeLog {
 public:
  struct PendingMove {
    MyTravelBug* entry = nullptr;  // owned by the user's list
    TravelBugMove action = TravelBugMove::Took;
  };

  // A move that undoes a pending one cancels it; a repeated move is kept
  // once.
  void RecordMove(MyTravelBug* entry, TravelBugMove action);
  bool IsEmpty() const { return moves_.empty(); }
  const std::vector<PendingMove>& moves() const { return moves_; }
  // One "Took '<name>' TB.\r\n" or "Left '<name>' TB.\r\n" line per pending
  // move in order, names as they are now; the log is empty afterwards.
  std::u16string TakeText();

 private:
  std::vector<PendingMove> moves_;
};

// One line of an exchange list: the name shown and the record behind it (a
// travel bug of the cache or an entry of the user's list).
struct ExchangeItem {
  std::u16string name;
  TravelBug* record = nullptr;
};

// The cache's travel bugs the user has no entry for (their names trimmed,
// also in the cache), then the user's entries left in this cache.
std::vector<ExchangeItem> travelBugsInCache(Geocache& cache, const MyTravelBugList& mine);
// The user's entries located in "Inventory".
std::vector<ExchangeItem> travelBugsInInventory(const MyTravelBugList& mine);

// "Grab TB From Cache" on records of travelBugsInCache, in the order given
// (the list's last selected item first): each lands in the inventory and
// leaves the cache.
void grabTravelBugs(Geocache& cache, MyTravelBugList& mine, const std::vector<TravelBug*>& records,
                    TravelBugExchangeLog& log);
// "Put My TB Into Cache" on inventory entries, in the order given.
void putTravelBugs(Geocache& cache, const std::vector<MyTravelBug*>& entries, TravelBugExchangeLog& log);
