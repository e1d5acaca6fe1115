// The programs' command lines: the one spelling of an option with a value
// that every program accepts, "--name VALUE" and "--name=VALUE".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pelvaro {

// The value of the option at arguments[i] given as "--name VALUE" (i then
// moves to the value) or "--name=VALUE"; false when it is not that option,
// and error set when the value is missing.
bool OptionValue(const std::vector<std::string>& arguments, std::size_t& i, const std::string& name,
                 std::string& value, std::string& error);

}  // namespace pelvaro
