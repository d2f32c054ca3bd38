// The rules of the "Travel Bug Info" and "My Travel Bugs" dialogs without a
// window: when an entry's fields are complete, how an entered reference is
// stored, and adding an entry unless it duplicates one.
#pragma once

#include <cstdint>
#include <string>

class MyTravelBug;
class MyTravelBugList;

inline constexpr char16_t kMissingTravelBugInfoText[] = u"Please supply all fields";
inline constexpr char16_t kMissingTravelBugInfoTitle[] = u"Missing TB Info";
inline constexpr char16_t kDuplicateTravelBugText[] =
    u"A TB with the same Serial # or the\r\nsame Reference # already exists.";
inline constexpr char16_t kDuplicateTravelBugTitle[] = u"Duplicate Entry";
inline constexpr char16_t kRemoveTravelBugText[] = u"Exterminate?";
inline constexpr char16_t kRemoveTravelBugTitle[] = u"Pest Control";

inline constexpr int kTravelBugReferenceLimit = 10;
inline constexpr int kTravelBugNameLimit = 100;

// A name, a non-zero serial and a reference are all required.
bool travelBugInfoComplete(int32_t serial, const std::u16string& reference, const std::u16string& name);
// References are stored in upper case, so "tb12" and "TB12" are one bug.
std::u16string normalisedTravelBugReference(const std::u16string& reference);

// Appends a copy of the entry unless one with its reference or serial is
// there already; the added entry, or null for a duplicate.
MyTravelBug* addTravelBugEntry(MyTravelBugList& list, const MyTravelBug& entry);
