// The small renderers a cache page calls while it fills placeholders: the
// listing site's bracket codes in log texts turned into HTML, the icon of a
// log or a field note, and the star images of a rating. Every result is
// UTF-8, with images referenced relative to the page ("./Images/...").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The log text with its smiley and bold/italic/underline codes replaced.
// Codes match ignoring case and only as a whole bracketed piece of at most
// five bytes; anything else, an unclosed "[" included, is copied unchanged.
std::string renderLogMarkup(std::string_view text);

// Bare icon file name (under ./Images/Icons/) of a log type index.
const char* logIconFile(int logTypeIndex);
// Bare icon file name of a field note type (found, not found, note, archive).
const char* fieldNoteIconFile(int32_t noteType);

// One full star per whole point and one half star for any remainder;
// colour 0 is yellow (difficulty), 1 green (terrain).
std::string ratingStars(double rating, int colour);
