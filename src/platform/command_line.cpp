// The programs' command lines.
#include "platform/command_line.h"

namespace pelvaro {

bool OptionValue(const std::vector<std::string>& arguments, std::size_t& i, const std::string& name,
                 std::string& value, std::string& error) {
    const std::string& a = arguments[i];
    if (a == name) {
        if (i + 1 == arguments.size()) {
            error = "option '" + name + "' needs a value";
        } else {
            value = arguments[++i];
        }
        return true;
    }
    if (a.rfind(name + "=", 0) == 0) {
        value = a.substr(name.size() + 1);
        return true;
    }
    return false;
}

}  // namespace pelvaro
