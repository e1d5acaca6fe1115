// The message stream on Windows: standard error, written as UTF-16 with
// WriteConsoleW when it is a console (whose code page would garble UTF-8
// bytes), as the bytes themselves when it is redirected.
#include <windows.h>

#include <streambuf>
#include <string>

#include "platform/messages.h"

namespace pelvaro {

namespace {

// The length of the leading part of text that ends on a whole UTF-8
// sequence: a character cut at the end waits for the rest of its bytes.
std::size_t WholeCharacters(const std::string& text) {
    const std::size_t size = text.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

class TStandardErrorBuffer final : public std::streambuf {
public:
    TStandardErrorBuffer() : handle_(::GetStdHandle(STD_ERROR_HANDLE)) {
        DWORD mode = 0;
        console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle_, &mode) != 0;
    }

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) pending_ += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        pending_.append(text, static_cast<std::size_t>(count));
        return count;
    }
    int sync() override {
        Flush();
        return 0;
    }

private:
    void Flush() {
        if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
            pending_.clear();
            return;
        }
        if (!console_) {
            for (std::size_t done = 0; done < pending_.size();) {
                DWORD written = 0;
                if (!::WriteFile(handle_, pending_.data() + done, static_cast<DWORD>(pending_.size() - done), &written,
                                 nullptr) ||
                    written == 0)
                    break;
                done += written;
            }
            pending_.clear();
            return;
        }
        const std::size_t whole = WholeCharacters(pending_);
        if (whole == 0) return;
        // Bytes that are no UTF-8 (a token quoted from the input) show as
        // replacement characters.
        const int n = ::MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
        if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), wide.data(), n);
        for (std::size_t done = 0; done < wide.size();) {
            DWORD written = 0;
            if (!::WriteConsoleW(handle_, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written,
                                 nullptr) ||
                written == 0)
                break;
            done += written;
        }
        pending_.erase(0, whole);
    }

    HANDLE handle_;
    bool console_ = false;
    std::string pending_;
};

}  // namespace

std::ostream& MessageStream() {
    static TStandardErrorBuffer buffer;
    static std::ostream stream(&buffer);
    // Every message reaches the stream at once, as on std::cerr.
    stream.setf(std::ios::unitbuf);
    return stream;
}

}  // namespace pelvaro
