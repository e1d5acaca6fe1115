// The programs' command lines, read by CLI11 with the rules every program
// keeps: an option's value as "--name VALUE" or "--name=VALUE" (also empty),
// "--" before operands only, anything else beginning with a dash an unknown
// option, and the first problem in the order of the arguments reported.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pelvaro {

// An option's or operand's step: the usage error, or an empty text.
using TValueStep = std::function<std::string(const std::string& value)>;
using TFlagStep = std::function<std::string()>;

// How a one-letter option takes its value in the same argument: "-oFILE"
// (and "-o=FILE" is "=FILE"), or only as "-o=FILE".
enum class TAttachedValue { Directly, AfterEquals };

class TCommandLine {
public:
    TCommandLine();
    ~TCommandLine();
    TCommandLine(const TCommandLine&) = delete;
    TCommandLine& operator=(const TCommandLine&) = delete;

    // names as "-o,--output" or "--plane"; without its value the option is
    // refused with "option 'NAME' " + missing.
    void Value(const std::string& names, TValueStep step, const std::string& missing = "needs a value",
               TAttachedValue attached = TAttachedValue::Directly);
    void Flag(const std::string& names, TFlagStep step);
    // Each operand in turn.
    void Operands(TValueStep step);

    // Runs the steps in the order of the arguments; returns the first usage
    // error, or an empty text.
    std::string Parse(const std::vector<std::string>& arguments);

private:
    struct TParser;
    std::unique_ptr<TParser> Parser;
};

}  // namespace pelvaro
