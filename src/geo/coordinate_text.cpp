#include "geo/coordinate_text.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Token {
  char16_t letter = 0;  // 'N', 'S', 'E' or 'W'; 0 for a number
  double number = 0;
  bool hasSign = false;
  bool hasFraction = false;
};

bool isDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// Numbers and hemisphere letters; degree, minute and second marks, commas
// and blanks only separate them. Anything else makes the text no position.
std::optional<std::vector<Token>> tokenize(std::u16string_view text) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < text.size()) {
    const char16_t unit = text[i];
    if (isDigit(unit) || unit == u'-' || unit == u'+' || unit == u'.') {
      std::string digits;
      Token token;
      if (unit == u'-' || unit == u'+') {
        token.hasSign = true;
        digits += static_cast<char>(unit);
        ++i;
      }
      const size_t first = i;
      while (i < text.size() && (isDigit(text[i]) || text[i] == u'.')) {
        if (text[i] == u'.') {
          if (token.hasFraction) return std::nullopt;
          token.hasFraction = true;
        }
        digits += static_cast<char>(text[i++]);
      }
      if (i == first || (i == first + 1 && text[first] == u'.')) return std::nullopt;
      token.number = std::strtod(digits.c_str(), nullptr);
      tokens.push_back(token);
      continue;
    }
    const char16_t upper = unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit;
    if (upper == u'N' || upper == u'S' || upper == u'E' || upper == u'W') {
      tokens.push_back(Token{upper});
    } else if (!(unit == u' ' || unit == u'\t' || unit == u',' || unit == u';' || unit == u'°' ||
                 unit == u'º' || unit == u'\'' || unit == u'"' || unit == u'′' || unit == u'″' ||
                 unit == u'’' || unit == u'”')) {
      return std::nullopt;
    }
    ++i;
  }
  return tokens;
}

// One half's numbers: degrees, optionally minutes, optionally seconds. Only
// the degrees may carry a sign; only the last number may have a fraction.
std::optional<double> angle(const std::vector<Token>& numbers, double limit) {
  if (numbers.empty() || numbers.size() > 3) return std::nullopt;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (numbers[i].letter != 0) return std::nullopt;
    if (i > 0 && numbers[i].hasSign) return std::nullopt;
    if (i + 1 < numbers.size() && numbers[i].hasFraction) return std::nullopt;
  }
  const bool negative = numbers[0].number < 0 || (numbers[0].hasSign && std::signbit(numbers[0].number));
  double degrees = std::fabs(numbers[0].number);
  double minutes = numbers.size() > 1 ? numbers[1].number : 0;
  double seconds = numbers.size() > 2 ? numbers[2].number : 0;
  if (minutes >= 60 || seconds >= 60) return std::nullopt;
  const double value = degrees + minutes / 60 + seconds / 3600;
  if (!std::isfinite(value) || value > limit) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace

std::optional<TypedPosition> parseTypedPosition(std::u16string_view text) {
  const std::optional<std::vector<Token>> parsed = tokenize(text);
  if (!parsed || parsed->empty()) return std::nullopt;
  const std::vector<Token>& tokens = *parsed;

  std::vector<size_t> letters;
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].letter != 0) letters.push_back(i);

  std::vector<Token> first;
  std::vector<Token> second;
  char16_t firstLetter = 0;
  char16_t secondLetter = 0;
  if (letters.empty()) {
    // Without letters the numbers split evenly: two, four or six of them.
    if (tokens.size() % 2 != 0 || tokens.size() > 6) return std::nullopt;
    first.assign(tokens.begin(), tokens.begin() + static_cast<long>(tokens.size() / 2));
    second.assign(tokens.begin() + static_cast<long>(tokens.size() / 2), tokens.end());
  } else if (letters.size() == 2 && letters[0] == 0) {
    // "N 46 03.030 E 14 30.330"
    firstLetter = tokens[0].letter;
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
    return std::nullopt;
  }
  for (const std::vector<Token>* half : {&first, &second})
    for (const Token& token : *half)
      if (firstLetter != 0 && token.hasSign) return std::nullopt;  // "N -46" says it twice

  // The letters name the halves: "E 14 N 46" is as good as "N 46 E 14".
  const bool latitudeFirst = firstLetter == 0 || firstLetter == u'N' || firstLetter == u'S';
  const bool secondIsLatitude = secondLetter == u'N' || secondLetter == u'S';
  if (firstLetter != 0 && latitudeFirst == secondIsLatitude) return std::nullopt;  // "N 46 N 14"
  const std::vector<Token>& latitudeNumbers = latitudeFirst ? first : second;
  const std::vector<Token>& longitudeNumbers = latitudeFirst ? second : first;
  const char16_t latitudeLetter = latitudeFirst ? firstLetter : secondLetter;
  const char16_t longitudeLetter = latitudeFirst ? secondLetter : firstLetter;

  std::optional<double> latitude = angle(latitudeNumbers, 90);
  std::optional<double> longitude = angle(longitudeNumbers, 180);
  if (!latitude || !longitude) return std::nullopt;
  if (latitudeLetter == u'S') *latitude = -*latitude;
  if (longitudeLetter == u'W') *longitude = -*longitude;
  return TypedPosition{*latitude, *longitude};
}
