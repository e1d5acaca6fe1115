// The byte sources over the platform's file access.
#include "platform/byte_source.h"

#include <algorithm>
#include <utility>

#include "platform/file_access.h"

namespace pelvaro {

TFileBytes::TFileBytes(TFileHandle& file, std::size_t blockSize)
    : file_(file), size_(blockSize), buffer_(new char[blockSize]) {}

std::string_view TFileBytes::NextBlock(int& errorCode) {
    const TReadResult r = file_.Read(buffer_.get(), size_);
    errorCode = r.ErrorCode;
    return {buffer_.get(), r.Count};
}

TFileBytesAt::TFileBytesAt(const TFileHandle& file, std::size_t offset, std::size_t blockSize,
                           std::atomic<bool>* failed)
    : file_(file), offset_(offset), size_(blockSize), failed_(failed), buffer_(new char[blockSize]) {}

std::string_view TFileBytesAt::NextBlock(int& errorCode) {
    const TReadResult r = file_.ReadAt(buffer_.get(), size_, offset_);
    errorCode = r.ErrorCode;
    if (r.ErrorCode != 0 && failed_ != nullptr) *failed_ = true;
    offset_ += r.Count;
    return {buffer_.get(), r.Count};
}

std::string_view TTextBytes::NextBlock(int& errorCode) {
    errorCode = 0;
    const std::string_view block = text_.substr(0, std::min(text_.size(), size_));
    text_.remove_prefix(block.size());
    return block;
}

std::string_view TPrefixedBytes::NextBlock(int& errorCode) {
    errorCode = 0;
    if (!prefix_.empty()) return std::exchange(prefix_, {});
    return rest_->NextBlock(errorCode);
}

}  // namespace pelvaro
