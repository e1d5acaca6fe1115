// Texts of the core's errors.
#include "platform/errors.h"

namespace pelvaro {

std::string InOutErrorText(int errorCode) {
    switch (errorCode) {
    case io_codes::FileNotFound: return "ファイルが見つかりません";
    case io_codes::PathNotFound: return "ファイル名の指定が間違っています";
    case io_codes::TooManyOpenFiles: return "オープンしたファイルが多すぎます";
    case io_codes::AccessDenied: return "ファイルへのアクセスが拒否されました";
    case io_codes::ReadPastEnd: return "ファイルの末尾以降を読み込みました";
    case io_codes::DiskFull: return "ディスクがいっぱいです";
    case io_codes::InvalidNumber: return "入力値が数値ではありません";
    default: return "I/O エラー (" + std::to_string(errorCode) + ")";
    }
}

EInOutError::EInOutError(int errorCode) : EPelvaroError(InOutErrorText(errorCode)), errorCode_(errorCode) {}

EInOutError::EInOutError(int errorCode, std::string path)
    : EPelvaroError(InOutErrorText(errorCode)), errorCode_(errorCode), path_(std::move(path)) {}

void EInOutError::SetLocation(long long line, std::string token) {
    line_ = line;
    token_ = std::move(token);
}

EInvalidOp::EInvalidOp() : EMathError(kInvalidOpText) {}
EZeroDivide::EZeroDivide() : EMathError(kZeroDivideText) {}
EOverflow::EOverflow() : EMathError(kOverflowText) {}

std::string ErrorReportText(const std::string& message) {
    if (message.empty()) return message;
    // Compared as an unsigned byte: every byte of a non-ASCII character is above 46.
    if (static_cast<unsigned char>(message.back()) <= 46) return message;
    return message + ".";
}

}  // namespace pelvaro
