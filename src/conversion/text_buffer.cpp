// The writers' text buffer.
#include "conversion/text_buffer.h"

#include <algorithm>

namespace pelvaro::conversion {

void TTextBuffer::Grow(std::size_t needed) {
    const std::size_t capacity = std::max({needed, capacity_ + capacity_ / 2, std::size_t{4096}});
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

}  // namespace pelvaro::conversion
