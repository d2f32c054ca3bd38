// The whole saved state of a CacheListSession as JSON, for `kestrava-cli
// settings`: every item of the settings file with its fields.
#pragma once

#include <nlohmann/json.hpp>

#include "persist/date_record.h"

class CacheFilter;
class CacheListSession;
class Geocache;
struct FieldNote;

nlohmann::ordered_json dateJson(const DateRecord& date);
nlohmann::ordered_json fieldNoteJson(const FieldNote& note);
// The base part (id, name, enabled) and the settings of the filter's class.
nlohmann::ordered_json filterJson(const CacheFilter& filter);
// The fields of the user's cache record, with its waypoints and note.
nlohmann::ordered_json myCacheJson(const Geocache& cache);
nlohmann::ordered_json settingsJson(CacheListSession& list);
