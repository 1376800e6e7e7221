#pragma once

#include <string>
#include <vector>

// Text helpers for Persian input: one normal form shared by the search index and every query, so
// that Arabic-keyboard letters, Persian or Arabic-Indic digits and half-spaces compare equal.
namespace kelvora::server {

// Per code point: digits to ASCII, Arabic yeh / alef maksura to Persian yeh, Arabic kaf to keheh,
// zero-width non-joiner to a blank. Keeps the number of code points, so positions still map.
std::u32string normalizeCodePoints(const std::u32string &text);

// The full normal form: the per-code-point mapping, white-space runs collapsed, ends trimmed.
std::string normalizeText(const std::string &utf8);

// The words of a normalised text: runs of letters, marks and digits.
std::vector<std::string> searchWords(const std::string &normalized);

std::u32string toU32(const std::string &utf8);
std::string toUtf8(const std::u32string &text);

// Trims ASCII and Unicode blanks at both ends.
std::string trim(const std::string &utf8);

// Number of code points of a UTF-8 text.
size_t codePointCount(const std::string &utf8);

// Whether the text is valid UTF-8.
bool isValidUtf8(const std::string &bytes);

std::string htmlEscape(const std::string &text);

} // namespace kelvora::server
