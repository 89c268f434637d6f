/*
 * Formats numbers through a string stream whose locale carries its own digit grouping, so the
 * separators do not depend on the user's locale.
 */
#include "game/app/TextUtils.h"

#include <locale>
#include <sstream>

namespace TextUtils {
namespace {

class CommaNumpunct : public std::numpunct<char> {
protected:
    char do_thousands_sep() const override { return ','; }
    // The string holds one character of value 3, not the digit "3". The last group size repeats,
    // which is why 1234567 gets two commas.
    std::string do_grouping() const override { return "\3"; }
};

template <typename T>
const std::locale& commaLocale() {
    // Built once per value type; the locale owns the facet.
    static const std::locale locale(std::locale(), new CommaNumpunct);
    return locale;
}

}  // namespace

template <typename T>
std::string formatWithCommas(T value, int precision) {
    std::ostringstream stream;
    stream.imbue(commaLocale<T>());
    stream << std::fixed;
    if (precision != -1) {
        stream.precision(precision);
    }
    stream << value;
    return stream.str();
}

// The template body is visible only here, so another value type needs a line in this list and a
// matching extern line in the header.
template std::string formatWithCommas<int>(int, int);
template std::string formatWithCommas<unsigned int>(unsigned int, int);
template std::string formatWithCommas<long long>(long long, int);
template std::string formatWithCommas<float>(float, int);
template std::string formatWithCommas<double>(double, int);

}  // namespace TextUtils
