#include "persian_text.h"

namespace kelvora::server {

namespace {

bool isBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v' ||
           c == 0x00A0 || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x3000 ||
           (c >= 0x2000 && c <= 0x200B) || c == 0xFEFF;
}

bool isWordChar(char32_t c) {
    if ((c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) {
        return true;
    }
    // Arabic script blocks (letters and their marks) and Latin letters with diacritics.
    return (c >= 0x0600 && c <= 0x06FF && c != 0x060C && c != 0x061B && c != 0x061F &&
            c != 0x066A && c != 0x066B && c != 0x066C && c != 0x06D4) ||
           (c >= 0x0750 && c <= 0x077F) || (c >= 0xFB50 && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFC) || (c >= 0x00C0 && c <= 0x024F);
}

} // namespace

std::u32string toU32(const std::string &s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6 && i + 1 < s.size()) {
            cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
            len = 2;
        } else if ((c >> 4) == 0xE && i + 2 < s.size()) {
            cp = ((c & 0x0F) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3F);
            len = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
            cp = ((c & 0x07) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3F) << 12) |
                 ((static_cast<unsigned char>(s[i + 2]) & 0x3F) << 6) |
                 (static_cast<unsigned char>(s[i + 3]) & 0x3F);
            len = 4;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

std::string toUtf8(const std::u32string &text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u32string normalizeCodePoints(const std::u32string &text) {
    std::u32string out = text;
    for (char32_t &c : out) {
        if (c >= 0x06F0 && c <= 0x06F9) {
            c = U'0' + (c - 0x06F0);
        } else if (c >= 0x0660 && c <= 0x0669) {
            c = U'0' + (c - 0x0660);
        } else if (c == 0x064A || c == 0x0649) {
            c = 0x06CC;
        } else if (c == 0x0643) {
            c = 0x06A9;
        } else if (c == 0x200C) {
            c = U' ';
        }
    }
    return out;
}

std::string normalizeText(const std::string &utf8) {
    std::u32string mapped = normalizeCodePoints(toU32(utf8));
    std::u32string out;
    out.reserve(mapped.size());
    bool pendingBlank = false;
    for (char32_t c : mapped) {
        if (isBlank(c)) {
            pendingBlank = !out.empty();
            continue;
        }
        if (pendingBlank) {
            out.push_back(U' ');
            pendingBlank = false;
        }
        out.push_back(c);
    }
    return toUtf8(out);
}

std::vector<std::string> searchWords(const std::string &normalized) {
    std::vector<std::string> words;
    std::u32string current;
    for (char32_t c : toU32(normalized)) {
        if (isWordChar(c)) {
            current.push_back(c);
        } else if (!current.empty()) {
            words.push_back(toUtf8(current));
            current.clear();
        }
    }
    if (!current.empty()) {
        words.push_back(toUtf8(current));
    }
    return words;
}

std::string trim(const std::string &utf8) {
    std::u32string text = toU32(utf8);
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return toUtf8(text.substr(begin, end - begin));
}

size_t codePointCount(const std::string &utf8) {
    size_t n = 0;
    for (char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

bool isValidUtf8(const std::string &bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[i]);
        size_t len = c < 0x80           ? 1
                     : (c >> 5) == 0x6  ? 2
                     : (c >> 4) == 0xE  ? 3
                     : (c >> 3) == 0x1E ? 4
                                        : 0;
        if (len == 0 || i + len > bytes.size()) {
            return false;
        }
        for (size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += len;
    }
    return true;
}

std::string htmlEscape(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

} // namespace kelvora::server
