/*
 * Turns typed text into a signed latitude and longitude, or into one sentence saying why it
 * cannot. tokenize cuts the text into numbers and letters, readTypedPosition uses the letters, or
 * an even split, to divide them into two halves, and angle turns each half into degrees. All steps
 * write to the same problem string, and the first failure ends the reading. The position is set
 * only at the very end, so a reading holds either a position or a problem.
 */
#include "geo/coordinate_text.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// hasSign is set for a plus as well as a minus, because either one conflicts with a hemisphere
// letter. hasFraction records the decimal point itself, so "46." counts as a fraction too.
struct Token {
  char16_t letter = 0;  // 'N', 'S', 'E' or 'W'; 0 for a number
  double number = 0;
  bool hasSign = false;
  bool hasFraction = false;
};

bool isDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

const char16_t kExample[] = u"N 46° 03.030 E 014° 30.330 or 46.0505, 14.5055";

std::u16string needsBothHalves() {
  return std::u16string(u"A position is a latitude and a longitude, e.g. ") + kExample + u".";
}

// Numbers and hemisphere letters; degree, minute and second marks, commas
// and blanks only separate them. Anything else makes the text no position,
// and `problem` says why.
std::optional<std::vector<Token>> tokenize(std::u16string_view text, std::u16string& problem) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < text.size()) {
    const char16_t unit = text[i];
    if (isDigit(unit) || unit == u'-' || unit == u'+' || unit == u'.') {
      std::string digits;
      Token token;
      // A sign also ends the number before it, so "46.5-14.5" gives two numbers even without a
      // blank.
      if (unit == u'-' || unit == u'+') {
        token.hasSign = true;
        digits += static_cast<char>(unit);
        ++i;
      }
      const size_t first = i;
      while (i < text.size() && (isDigit(text[i]) || text[i] == u'.')) {
        if (text[i] == u'.') {
          if (token.hasFraction) {
            problem = u"A number has two decimal points.";
            return std::nullopt;
          }
          token.hasFraction = true;
        }
        digits += static_cast<char>(text[i++]);
      }
      // Catches a bare sign, also one parted from its number as in "- 46", and a lone point. ".5"
      // and "5." pass, since each has a digit beside the point.
      if (i == first || (i == first + 1 && text[first] == u'.')) {
        problem = u"A sign or a decimal point stands without its number.";
        return std::nullopt;
      }
      token.number = std::strtod(digits.c_str(), nullptr);
      tokens.push_back(token);
      // i already stands behind the number, so the increment at the end of the loop must be
      // skipped or it would swallow the next character.
      continue;
    }
    // Capital ASCII letters lie 32 below the small ones, so 'n' (110) becomes 'N' (78). Other
    // characters stay as they are.
    const char16_t upper = unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit;
    if (upper == u'N' || upper == u'S' || upper == u'E' || upper == u'W') {
      tokens.push_back(Token{upper});
    } else if (!(unit == u' ' || unit == u'\t' || unit == u',' || unit == u';' || unit == u'°' ||
                 unit == u'º' || unit == u'\'' || unit == u'"' || unit == u'′' || unit == u'″' ||
                 unit == u'’' || unit == u'”')) {
      problem = u"\u201C" + std::u16string(1, unit) +
                u"\u201D is not part of a position: type degrees, minutes and "
                u"seconds with the letters N, S, E or W, e.g. " +
                kExample + u".";
      return std::nullopt;
    }
    ++i;
  }
  return tokens;
}

// One half's numbers: degrees, optionally minutes, optionally seconds. Only
// the degrees may carry a sign; only the last number may have a fraction.
// `name` ("latitude") and `limit` (90) are the half's, for the problem.
std::optional<double> angle(const std::vector<Token>& numbers, double limit, std::u16string_view name,
                            std::u16string& problem) {
  // Letters with nothing between them, as in "N E", arrive here as an empty half. The check must
  // come first, because numbers[0] is read below.
  if (numbers.empty() || numbers.size() > 3) {
    problem = numbers.empty()
                  ? std::u16string(u"The ") + std::u16string(name) + u" has no degrees."
                  : std::u16string(u"The ") + std::u16string(name) + u" has more than degrees, minutes and seconds.";
    return std::nullopt;
  }
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0 && numbers[i].hasSign) {
      problem = u"Only the degrees may have a sign.";
      return std::nullopt;
    }
    if (i + 1 < numbers.size() && numbers[i].hasFraction) {
      problem = u"Only the last number of the " + std::u16string(name) + u" may have decimals.";
      return std::nullopt;
    }
  }
  // "-0 30" means half a degree south or west, but -0.0 is not less than 0. signbit still sees the
  // minus, so the result is -0.5.
  const bool negative = numbers[0].number < 0 || (numbers[0].hasSign && std::signbit(numbers[0].number));
  // The parts are added as magnitudes and the sign is put on last. Otherwise -33 30 would come out
  // as -32.5 and not -33.5.
  double degrees = std::fabs(numbers[0].number);
  double minutes = numbers.size() > 1 ? numbers[1].number : 0;
  double seconds = numbers.size() > 2 ? numbers[2].number : 0;
  if (minutes >= 60 || seconds >= 60) {
    problem = u"Minutes and seconds must be less than 60.";
    return std::nullopt;
  }
  // 46 3 1.8 gives 46 + 0.05 + 0.0005 = 46.0505.
  const double value = degrees + minutes / 60 + seconds / 3600;
  // The limit itself is allowed, so 90 0 0 passes and 90 0 1 does not. A very long row of digits
  // can become infinity, which is refused here as well.
  if (!std::isfinite(value) || value > limit) {
    problem = std::u16string(u"The ") + std::u16string(name) + u" is beyond " +
              (limit == 90 ? u"90° (N or S)." : u"180° (E or W).");
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace

std::optional<TypedPosition> parseTypedPosition(std::u16string_view text) { return readTypedPosition(text).position; }

// The order of the checks decides which sentence the user sees when several things are wrong:
// characters first, then the layout of letters and numbers, then the latitude, then the longitude.
TypedPositionReading readTypedPosition(std::u16string_view text) {
  TypedPositionReading reading;
  std::u16string& problem = reading.problem;
  const std::optional<std::vector<Token>> parsed = tokenize(text, problem);
  if (!parsed) return reading;
  // Blank text gets here, and so does text made only of separators, such as "°,".
  if (parsed->empty()) {
    problem = std::u16string(u"Type a position, e.g. ") + kExample + u".";
    return reading;
  }
  const std::vector<Token>& tokens = *parsed;

  // Indices into tokens, not the letters themselves, because their places decide which numbers
  // belong to which half.
  std::vector<size_t> letters;
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].letter != 0) letters.push_back(i);

  std::vector<Token> first;
  std::vector<Token> second;
  char16_t firstLetter = 0;
  char16_t secondLetter = 0;
  if (letters.empty()) {
    // Without letters the numbers split evenly: two, four or six of them.
    if (tokens.size() % 2 != 0 || tokens.size() > 6) {
      problem = needsBothHalves();
      return reading;
    }
    // "46 3 1.8 14 30 19.8" has six numbers, so the first three are the latitude and the last
    // three the longitude.
    first.assign(tokens.begin(), tokens.begin() + static_cast<long>(tokens.size() / 2));
    second.assign(tokens.begin() + static_cast<long>(tokens.size() / 2), tokens.end());
  } else if (letters.size() == 2 && letters[0] == 0) {
    // "N 46 03.030 E 14 30.330"
    firstLetter = tokens[0].letter;
    // "N E" fits this form and the next one. It is taken here with two empty halves, and angle
    // then reports that the latitude has no degrees.
    secondLetter = tokens[letters[1]].letter;
    first.assign(tokens.begin() + 1, tokens.begin() + static_cast<long>(letters[1]));
    second.assign(tokens.begin() + static_cast<long>(letters[1]) + 1, tokens.end());
  } else if (letters.size() == 2 && letters[1] == tokens.size() - 1) {
    // "46 03.030 N 14 30.330 E"
    firstLetter = tokens[letters[0]].letter;
    secondLetter = tokens.back().letter;
    first.assign(tokens.begin(), tokens.begin() + static_cast<long>(letters[0]));
    second.assign(tokens.begin() + static_cast<long>(letters[0]) + 1, tokens.end() - 1);
  } else {
    // Two letters end up here when they neither lead nor close their halves, as in "46 N 14 E 30".
    // One letter, or three and more, get the other sentence.
    problem = letters.size() == 2 ? needsBothHalves()
                                  : u"A position has two letters, one of N or S and one of E or W, both before "
                                    u"or both after their numbers.";
    return reading;
  }
  for (const std::vector<Token>* half : {&first, &second})
    for (const Token& token : *half)
      if (firstLetter != 0 && token.hasSign) {  // "N -46" says it twice
        problem = u"A letter and a sign both give the direction: type one of them.";
        return reading;
      }

  // The letters name the halves: "E 14 N 46" is as good as "N 46 E 14".
  const bool latitudeFirst = firstLetter == 0 || firstLetter == u'N' || firstLetter == u'S';
  // In an accepted layout the letters come in pairs or not at all, so testing firstLetter for 0 is
  // enough for both.
  const bool secondIsLatitude = secondLetter == u'N' || secondLetter == u'S';
  if (firstLetter != 0 && latitudeFirst == secondIsLatitude) {  // "N 46 N 14"
    problem = u"A position has one of N or S for the latitude and one of E or W for the longitude.";
    return reading;
  }
  const std::vector<Token>& latitudeNumbers = latitudeFirst ? first : second;
  const std::vector<Token>& longitudeNumbers = latitudeFirst ? second : first;
  const char16_t latitudeLetter = latitudeFirst ? firstLetter : secondLetter;
  const char16_t longitudeLetter = latitudeFirst ? secondLetter : firstLetter;

  std::optional<double> latitude = angle(latitudeNumbers, 90, u"latitude", problem);
  if (!latitude) return reading;
  std::optional<double> longitude = angle(longitudeNumbers, 180, u"longitude", problem);
  if (!longitude) return reading;
  // A sign next to a letter was refused above, so the value is not negative here and S or W can
  // simply negate it. Without letters the typed sign stands.
  if (latitudeLetter == u'S') *latitude = -*latitude;
  if (longitudeLetter == u'W') *longitude = -*longitude;
  reading.position = TypedPosition{*latitude, *longitude};
  return reading;
}
