// A growing byte buffer that the writers form their texts into in place.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace pelvaro::conversion {

class TTextBuffer {
public:
    // Room for n more bytes at the end; Commit says how many were used.
    char* Room(std::size_t n) {
        if (size_ + n > capacity_) Grow(size_ + n);
        return data_.get() + size_;
    }
    void Commit(std::size_t n) { size_ += n; }
    void Append(std::string_view text) {
        if (text.empty()) return;  // an empty view may carry no pointer at all
        std::memcpy(Room(text.size()), text.data(), text.size());
        size_ += text.size();
    }
    void Put(char c) {
        *Room(1) = c;
        ++size_;
    }
    const char* Data() const { return data_.get(); }
    std::size_t Size() const { return size_; }
    std::string_view View() const { return size_ == 0 ? std::string_view() : std::string_view(data_.get(), size_); }
    void Clear() { size_ = 0; }

private:
    void Grow(std::size_t needed);
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace pelvaro::conversion
