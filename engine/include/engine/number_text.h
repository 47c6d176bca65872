#pragma once
// A number as messages quote it: the stream's default form, at most six significant digits
// and no trailing zeros ("0.5", "86400", "1e+07").
#include <string>

namespace eng {

std::string NumberText(double value);

}  // namespace eng
