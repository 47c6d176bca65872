#include "engine/number_text.h"

#include <sstream>

namespace eng {

std::string NumberText(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace eng
