// Error types of the core: every failure that ends a command is one of these,
// carrying the number and the text that the user is shown.
#pragma once

#include <stdexcept>
#include <string>

namespace pelvaro {

// Base of every error that the general error handler reports by its text.
class EPelvaroError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file could not be opened, read, written or closed, or the input held an
// invalid number. The number is a Windows system error code or one of the
// runtime's own (100, 101, 105, 106).
class EInOutError : public EPelvaroError {
public:
    explicit EInOutError(int errorCode);
    EInOutError(int errorCode, std::string path);

    int ErrorCode() const noexcept { return errorCode_; }
    // The file the failure concerns, where known (empty otherwise).
    const std::string& Path() const noexcept { return path_; }

    // Where an invalid number stood: 1-based line and the token itself.
    // Line() is 0 when the error is not about a token.
    long long Line() const noexcept { return line_; }
    const std::string& Token() const noexcept { return token_; }
    void SetLocation(long long line, std::string token);
    void SetPath(std::string path) { path_ = std::move(path); }

private:
    int errorCode_;
    std::string path_;
    long long line_ = 0;
    std::string token_;
};

// Error numbers of file operations.
namespace io_codes {
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int SharingViolation = 32;
inline constexpr int ReadPastEnd = 100;
inline constexpr int DiskFull = 101;
inline constexpr int NoUsableTarget = 105;
inline constexpr int InvalidNumber = 106;
inline constexpr int NotEnoughSpace = 112;
inline constexpr int InvalidName = 123;
// Windows' "the specified device name is invalid", given for an output path
// that names a device (CON, AUX, ...) instead of a file.
inline constexpr int BadDevice = 1200;
}  // namespace io_codes

// The text shown for an input/output error number.
std::string InOutErrorText(int errorCode);

// Floating-point errors of the extended-precision arithmetic.
class EMathError : public EPelvaroError {
public:
    using EPelvaroError::EPelvaroError;
};
class EInvalidOp : public EMathError {
public:
    EInvalidOp();
};
class EZeroDivide : public EMathError {
public:
    EZeroDivide();
};
class EOverflow : public EMathError {
public:
    EOverflow();
};

inline constexpr const char* kInvalidOpText = "不正な浮動小数点数演算命令";
inline constexpr const char* kZeroDivideText = "0 による浮動小数点数除算";
inline constexpr const char* kOverflowText = "浮動小数点数のオーバーフロー";

// The text of an error as the general error handler shows it: a full stop is
// added unless the text is empty or ends in a character of code 46 or less.
std::string ErrorReportText(const std::string& message);

}  // namespace pelvaro
