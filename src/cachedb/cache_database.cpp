#include "cachedb/cache_database.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "persist/base_exception.h"
#include "persist/path.h"
#include "persist/text_util.h"

namespace {

CacheDatabase* activeDatabasePointer = nullptr;

constexpr std::u16string_view kStoredTextMarker = u"{@|~|#}";
// A reference is read from at most this many characters.
constexpr size_t kReferenceLimit = 50;

// The record first/next hand out past the end; callers test atEnd().
Geocache& emptyCache() {
  static Geocache empty;
  empty = Geocache();
  return empty;
}

}  // namespace

CacheDatabase::CacheDatabase() {
  if (activeDatabasePointer == nullptr) activeDatabasePointer = this;
}

CacheDatabase::~CacheDatabase() {
  clearAdditionalWaypoints();
  caches.clear();
  if (textStore != nullptr) std::fclose(textStore);
  if (activeDatabasePointer == this) activeDatabasePointer = nullptr;
}

Geocache& CacheDatabase::first(size_t& cursor) {
  cursor = 0;
  return atEnd(cursor) ? emptyCache() : *caches[cursor];
}

Geocache& CacheDatabase::next(size_t& cursor) {
  if (cursor < caches.size()) ++cursor;
  return atEnd(cursor) ? emptyCache() : *caches[cursor];
}

bool CacheDatabase::isStoredText(const std::u16string& text) {
  return std::u16string_view(text).substr(0, kStoredTextMarker.size()) == kStoredTextMarker;
}

std::string CacheDatabase::readStoredText(const std::u16string& reference) {
  if (textStore == nullptr) return "Failed";
  std::string narrow;
  for (size_t i = 0; i < reference.size() && i < kReferenceLimit; ++i) {
    char16_t c = reference[i];
    narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  // marker & offset & length
  size_t firstSplit = narrow.find('&');
  size_t secondSplit = firstSplit == std::string::npos ? std::string::npos : narrow.find('&', firstSplit + 1);
  if (secondSplit == std::string::npos) return {};
  long long offset = std::strtoll(narrow.c_str() + firstSplit + 1, nullptr, 10);
  long long length = std::strtoll(narrow.c_str() + secondSplit + 1, nullptr, 10);
  if (length <= 0 || offset < 0) return {};
  textStoreAtEnd = false;
  if (std::fseek(textStore, static_cast<long>(offset), SEEK_SET) != 0) return {};
  // Never read (or allocate) past what was written: a damaged reference
  // must not ask for gigabytes.
  long long available = textStoreSize - offset;
  if (available <= 0) return {};
  if (length > available) length = available;
  std::string text(static_cast<size_t>(length), '\0');
  size_t read = std::fread(text.data(), 1, text.size(), textStore);
  text.resize(read);
  return text;
}

std::u16string CacheDatabase::resolveText(const std::u16string& text, bool stored) {
  if (!isReference(text, stored)) return text;
  return fromUtf8(readStoredText(text));
}

CacheDatabase* CacheDatabase::activeDatabase() { return activeDatabasePointer; }

void CacheDatabase::setActiveDatabase(CacheDatabase* database) { activeDatabasePointer = database; }

void CacheDatabase::openTextStore() {
  if (textStore != nullptr || !textStoreEnabled() || skipLongTexts() || !storeLongTexts()) return;
  textStoreSize = 0;
  // A store of this database's own: another run, or another database of
  // this one, may be storing texts in the same folder at the same time. Its
  // name is gone at once, so nothing is left behind, even by a crash.
  std::string path = CPath().Combine("/Docs/TextStore-" + std::to_string(getpid()) + "-XXXXXX.dat");
  int descriptor = mkstemps(path.data(), 4);
  if (descriptor >= 0) {
    unlink(path.c_str());
    textStore = fdopen(descriptor, "w+b");
    if (textStore == nullptr) close(descriptor);
  }
  if (textStore == nullptr) {
    if (!textStoreFailureLogged) {
      textStoreFailureLogged = true;
      CBaseException failure;
      failure.source = u"CacheDatabase::load()";
      failure.message = u"Cannot create " + fromUtf8(path) + u"; long texts stay in memory";
      failure.Log();
    }
    return;
  }
  // Texts arrive a few hundred bytes at a time; write them in large blocks.
  std::setvbuf(textStore, nullptr, _IOFBF, 1 << 18);
  textStoreAtEnd = true;
}

void CacheDatabase::appendToTextStore(const std::string& bytes) {
  if (!textStoreAtEnd) std::fseek(textStore, 0, SEEK_END);
  textStoreAtEnd = true;
  std::fwrite(bytes.data(), 1, bytes.size(), textStore);
  textStoreSize += static_cast<int64_t>(bytes.size());
}

// ------------------------------------------------------ additional waypoints

namespace {

// Pocket query codes are a two-letter prefix and the cache's own characters.
constexpr size_t kCodePrefixLength = 2;

std::u16string_view codeSuffix(std::u16string_view code) {
  return code.size() > kCodePrefixLength ? code.substr(kCodePrefixLength) : std::u16string_view();
}

}  // namespace

void CacheDatabase::clearAdditionalWaypoints() {
  additionalWaypoints_.clear();
  additionalWaypoints_.shrink_to_fit();
  waypointGroups_.clear();
  orphanWaypoints_ = 0;
}

void CacheDatabase::setAdditionalWaypoints(std::vector<AdditionalWaypoint> waypoints,
                                           const std::vector<std::u16string>& parentCodes) {
  clearAdditionalWaypoints();
  // Two probes per waypoint into maps built once: O(caches + waypoints).
  std::unordered_map<std::u16string_view, size_t> byCode;
  std::unordered_map<std::u16string_view, size_t> bySuffix;
  byCode.reserve(caches.size());
  bySuffix.reserve(caches.size());
  for (size_t i = 0; i < caches.size(); ++i) {
    byCode.try_emplace(caches[i]->code, i);
    std::u16string_view suffix = codeSuffix(caches[i]->code);
    if (!suffix.empty()) bySuffix.try_emplace(suffix, i);
  }
  constexpr size_t kOrphan = static_cast<size_t>(-1);
  std::vector<size_t> parentOrder(waypoints.size(), kOrphan);
  for (size_t i = 0; i < waypoints.size(); ++i) {
    AdditionalWaypoint& waypoint = waypoints[i];
    const std::u16string_view parentCode = i < parentCodes.size() ? parentCodes[i] : std::u16string_view();
    // A waypoint that names its parent belongs to that cache only: another
    // with the same suffix (GC1234 and OC1234) is not it.
    if (!parentCode.empty()) {
      if (auto named = byCode.find(parentCode); named != byCode.end()) parentOrder[i] = named->second;
    } else if (auto bySuffixMatch = bySuffix.find(codeSuffix(waypoint.code)); bySuffixMatch != bySuffix.end()) {
      parentOrder[i] = bySuffixMatch->second;
    }
    waypoint.parent = parentOrder[i] == kOrphan ? nullptr : caches[parentOrder[i]].get();
  }
  // Grouped by the parent's place in the file, each group in file order.
  std::vector<uint32_t> order(waypoints.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::stable_sort(order.begin(), order.end(),
                   [&parentOrder](uint32_t a, uint32_t b) { return parentOrder[a] < parentOrder[b]; });
  additionalWaypoints_.reserve(waypoints.size());
  for (uint32_t index : order) {
    AdditionalWaypoint& waypoint = waypoints[index];
    if (waypoint.parent == nullptr) {
      ++orphanWaypoints_;
    } else if (!waypointGroups_.empty() && waypointGroups_.back().cache == waypoint.parent) {
      ++waypointGroups_.back().count;
    } else {
      waypointGroups_.push_back({waypoint.parent, static_cast<uint32_t>(additionalWaypoints_.size()), 1});
    }
    additionalWaypoints_.push_back(std::move(waypoint));
  }
  std::sort(waypointGroups_.begin(), waypointGroups_.end(),
            [](const WaypointGroup& a, const WaypointGroup& b) { return std::less<>()(a.cache, b.cache); });
  waypointGroups_.shrink_to_fit();
}

std::span<const AdditionalWaypoint> CacheDatabase::additionalWaypointsOf(const Geocache& cache) const {
  auto group = std::lower_bound(
      waypointGroups_.begin(), waypointGroups_.end(), &cache,
      [](const WaypointGroup& each, const Geocache* wanted) { return std::less<>()(each.cache, wanted); });
  if (group == waypointGroups_.end() || group->cache != &cache) return {};
  return std::span<const AdditionalWaypoint>(additionalWaypoints_).subspan(group->first, group->count);
}
