// Where a reader's bytes come from, block by block: a file or standard input
// read on, a regular file read at offsets (a second pass or another thread
// reads the same bytes while the file is held), a text in memory, bytes taken
// before and then the rest. The layouts' gzip inflation is one more source
// over any of these (inputs/layout_support.h). Every reader of the input, the
// NIED reader and the catalogue layouts alike, reads through TByteSource; each
// source holds one block at a time, so memory stays bounded whatever the
// input's length.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string_view>

namespace pelvaro {

class TFileHandle;

class TByteSource {
public:
    virtual ~TByteSource() = default;
    // The next block, valid until the next call; empty at the end of the
    // bytes. A failed read gives an empty block and sets errorCode to its
    // error number (0 otherwise).
    virtual std::string_view NextBlock(int& errorCode) = 0;
};

inline constexpr std::size_t kByteBlock = 256 * 1024;

// A file, standard input, a pipe or a device, read on from where it stands.
class TFileBytes final : public TByteSource {
public:
    explicit TFileBytes(TFileHandle& file, std::size_t blockSize = kByteBlock);
    std::string_view NextBlock(int& errorCode) override;

private:
    TFileHandle& file_;
    std::size_t size_;
    std::unique_ptr<char[]> buffer_;
};

// A regular file read at offsets from offset on, without moving its read
// position; failed, when given, is set by a failed read (any thread's).
class TFileBytesAt final : public TByteSource {
public:
    explicit TFileBytesAt(const TFileHandle& file, std::size_t offset = 0, std::size_t blockSize = kByteBlock,
                          std::atomic<bool>* failed = nullptr);
    std::string_view NextBlock(int& errorCode) override;

private:
    const TFileHandle& file_;
    std::size_t offset_;
    std::size_t size_;
    std::atomic<bool>* failed_;
    std::unique_ptr<char[]> buffer_;
};

// A text in memory, handed on in views of at most blockSize bytes.
class TTextBytes final : public TByteSource {
public:
    explicit TTextBytes(std::string_view text, std::size_t blockSize = kByteBlock)
        : text_(text), size_(blockSize) {}
    std::string_view NextBlock(int& errorCode) override;

private:
    std::string_view text_;
    std::size_t size_;
};

// Bytes already taken from a source (standard input's first bytes, read to
// recognise its layout), then the rest of it.
class TPrefixedBytes final : public TByteSource {
public:
    TPrefixedBytes(std::string_view prefix, std::unique_ptr<TByteSource> rest)
        : prefix_(prefix), rest_(std::move(rest)) {}
    std::string_view NextBlock(int& errorCode) override;

private:
    std::string_view prefix_;
    std::unique_ptr<TByteSource> rest_;
};

}  // namespace pelvaro
