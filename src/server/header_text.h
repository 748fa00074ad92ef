#pragma once

#include <string_view>

namespace rankd {

// How HTTP reads a header's text: blanks around a value do not count, and names and tokens match
// without regard to ASCII case.
std::string_view trimBlanks(std::string_view text);
bool iequals(std::string_view a, std::string_view b);

}  // namespace rankd
