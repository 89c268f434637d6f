#pragma once

#include <string>

namespace TextUtils {

// The value with "," between groups of three digits (1234567 -> "1,234,567"). Floating values
// are written in fixed notation; `precision` sets the digits after the point, -1 keeps the
// stream's default (callers pass -1 for integers).
template <typename T>
std::string formatWithCommas(T value, int precision);

extern template std::string formatWithCommas<int>(int, int);
extern template std::string formatWithCommas<unsigned int>(unsigned int, int);
extern template std::string formatWithCommas<long long>(long long, int);
extern template std::string formatWithCommas<float>(float, int);
extern template std::string formatWithCommas<double>(double, int);

}  // namespace TextUtils
