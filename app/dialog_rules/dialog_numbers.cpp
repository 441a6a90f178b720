/*
 * Converts between the text of dialog fields and numbers, independently of the locale for decimal
 * input. There are two ways of reading: the read functions take what they can from the start of
 * the text and fall back to 0, while the parse functions want the whole text to be right and
 * return nothing otherwise. Both decimal readers share fromChars(), and the list and integer
 * parsers build on parseDialogNumber(), so a change there reaches them all.
 */
#include "app/dialog_rules/dialog_numbers.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "model/util/number_text.h"

namespace dvx {

namespace {

std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string trimmed(const std::string& text) {
    // Text of blanks alone ends with b equal to e and gives an empty string. The casts are needed
    // because isspace() is undefined for negative char values.
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(b, e - b);
}

// std::from_chars ignores the locale; it refuses a leading '+', which a
// user may well type.
bool fromChars(const char* first, const char* last, double* value, const char** end) {
    // Only one sign is allowed: "+5" is read as 5, "+-5" and "++5" are refused.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && (*first == '-' || *first == '+')) return false;
    }
    // Only decimal numbers: from_chars would also take "inf" and "nan".
    const char* digits = first != last && *first == '-' ? first + 1 : first;
    // A leading point is let through, so ".5" and "-.5" work; a point alone passes here but is
    // refused by from_chars.
    if (digits == last || !(std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.'))
        return false;
    const auto r = std::from_chars(first, last, *value, std::chars_format::general);
    // Covers numbers outside the range of a double too, such as "1e999".
    if (r.ec != std::errc{}) return false;
    *end = r.ptr;
    return true;
}

}  // namespace

std::string formatDialogNumber(double value) {
    char buffer[40];
    // Fourteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3. No terminating
    // null is written, so the string is built from the end pointer.
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value,
                                           std::chars_format::general, 14);
    // to_chars with a precision formats as printf does in the C locale.
    return std::string(buffer, r.ptr);
}

double readDialogNumber(const std::string& text) {
    // Cut before trimming, so leading blanks count towards the limit; parseDialogNumber() trims
    // first and refuses longer text instead of cutting it.
    const std::string t = lowerCase(text.substr(0, kDialogNumberMaxChars));
    const std::string word = trimmed(t);
    if (word == "e") return kDialogE;
    if (word == "pi") return kDialogPi;
    const char* p = t.c_str();
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    // from_chars takes the longest leading number ("12abc" gives 12, "1e"
    // gives 1).
    const char* last = p + std::char_traits<char>::length(p);
    double value = 0;
    const char* end = nullptr;
    if (fromChars(p, last, &value, &end)) return value;
    // The caller can't tell this from a typed 0; parseDialogNumber() makes that difference.
    return 0.0;
}

std::optional<double> parseDialogNumber(const std::string& text) {
    const std::string word = lowerCase(trimmed(text));
    if (word.empty() || word.size() > kDialogNumberMaxChars) return std::nullopt;
    if (word == "e") return kDialogE;
    if (word == "pi") return kDialogPi;
    double value = 0;
    const char* end = nullptr;
    const char* first = word.c_str();
    const char* last = first + word.size();
    // The number must reach the end of the word, so "12abc" is refused here.
    if (!fromChars(first, last, &value, &end) || end != last) return std::nullopt;
    return value;
}

// Judges the value, not the spelling: "1e2" gives 100 and "3.0" gives 3, but "2.5" is refused.
// Both limits are allowed values.
std::optional<long> parseDialogInteger(const std::string& text, long lo, long hi) {
    const std::optional<double> v = parseDialogNumber(text);
    if (!v || *v != static_cast<double>(static_cast<long long>(*v))) return std::nullopt;
    if (*v < static_cast<double>(lo) || *v > static_cast<double>(hi)) return std::nullopt;
    return static_cast<long>(*v);
}

std::string invalidNumberMessage(const std::string& text) {
    return "Invalid number '" + text + "'";
}

std::string formatDialogHex(int value) {
    char buffer[8];
    // Keeps the low byte only: 5 gives "05", 300 (hex 12C) gives "2C" and -1 gives "FF".
    std::snprintf(buffer, sizeof buffer, "%02X", static_cast<unsigned>(value) & 0xFFu);
    return buffer;
}

std::int32_t readDialogHex(const std::string& text) {
    const std::string t = trimmed(text.substr(0, kDialogHexMaxChars));
    std::size_t i = 0;
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) i = 2;
    std::uint32_t value = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        // Each digit moves the earlier ones up by four bits: "1F" gives 1 * 16 + 15 = 31. Reading
        // stops at the first other character, and text without digits gives 0.
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
}

// One bad word rejects the whole list. Blank text is no error and gives an empty list.
std::optional<std::vector<double>> parseNumberList(const std::string& text, std::string* badWord) {
    std::vector<double> values;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        const std::optional<double> v = parseDialogNumber(word);
        if (!v) {
            // The word is handed back as typed, ready for invalidNumberMessage().
            if (badWord) *badWord = word;
            return std::nullopt;
        }
        values.push_back(*v);
    }
    return values;
}

std::string numberListText(const std::vector<double>& values) {
    std::string text;
    for (double v : values) {
        // A blank goes between values only, which is how parseNumberList() splits them again.
        if (!text.empty()) text += ' ';
        text += floatToString(v);
    }
    return text;
}

}  // namespace dvx
