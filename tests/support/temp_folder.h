// The one temporary folder of the tests: a folder of its own per object, under
// the system's temporary folder (TMPDIR on POSIX, GetTempPathW on Windows), with
// a name nobody else has, removed with everything in it when the object goes;
// and whole-file writes and reads.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <random>

#include "platform/unicode_win32.h"
#else
#include <stdlib.h>
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelvaro::testing {

// Writes bytes as the whole file at path; the path.
inline std::string WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write test file " + path);
    return path;
}

// The bytes of the file at path (none when it cannot be read).
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TTempFolder {
public:
#ifdef _WIN32
    static constexpr char kSeparator = '\\';
#else
    static constexpr char kSeparator = '/';
#endif

#ifdef _WIN32
    TTempFolder() : path_(MakeFolder()) {}
#else
    TTempFolder() : TTempFolder(SystemTemporaryFolder()) {}
    // A folder for a file rewritten for every input (the fuzz targets'): in
    // memory (/dev/shm) unless TMPDIR names another place, since a disk file
    // system writes every version out.
    static TTempFolder InMemory() {
        const char* base = std::getenv("TMPDIR");
        if (base != nullptr && *base != '\0') return TTempFolder(base);
        return TTempFolder(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
    }
#endif
    ~TTempFolder() { RemoveTree(path_); }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string Path(const std::string& name) const { return path_ + kSeparator + name; }
    std::string operator/(const std::string& name) const { return Path(name); }
    std::filesystem::path Root() const { return std::filesystem::path(path_); }

    // Writes a file of the folder; its path.
    std::string Write(const std::string& name, const std::string& content) const {
        return WriteFile(Path(name), content);
    }
    static std::string Read(const std::string& file) { return ReadFile(file); }

#ifdef _WIN32
    // The names in the folder as the system lists them, UTF-8.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        WIN32_FIND_DATAW found;
        const HANDLE h = ::FindFirstFileW(WideOf(path_ + "\\*").c_str(), &found);
        if (h == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(Utf8Of(name));
        } while (::FindNextFileW(h, &found));
        ::FindClose(h);
        return names;
    }
#else
    // Lets every user into the folder (for tests run as nobody).
    void OpenToAll() const { ::chmod(path_.c_str(), 0777); }
#endif

private:
#ifdef _WIN32
    static std::wstring WideOf(const std::string& utf8) { return Utf16Of(utf8).value(); }

    // A new folder: CreateDirectoryW fails on a name that exists, so the
    // folder is never one another test or program already has.
    static std::string MakeFolder() {
        wchar_t base[MAX_PATH + 1];
        ::GetTempPathW(MAX_PATH + 1, base);
        std::random_device seed;
        for (int attempt = 0; attempt < 16; ++attempt) {
            const std::string path = Utf8Of(base) + "pelvaro-test-" + std::to_string(seed()) + std::to_string(seed());
            if (::CreateDirectoryW(WideOf(path).c_str(), nullptr)) return path;
            if (::GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create " + path);
        }
        throw std::runtime_error("cannot create a temporary folder");
    }

    // Removes what the tests left, read-only attributes first; a link to a
    // folder elsewhere is removed, not followed.
    static void RemoveTree(const std::string& folder) {
        WIN32_FIND_DATAW found;
        const HANDLE h = ::FindFirstFileW(WideOf(folder + "\\*").c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::string path = folder + "\\" + Utf8Of(name);
                const std::wstring wide = WideOf(path);
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) RemoveTree(path);
                    ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
                    ::RemoveDirectoryW(wide.c_str());
                } else {
                    ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
                    ::DeleteFileW(wide.c_str());
                }
            } while (::FindNextFileW(h, &found));
            ::FindClose(h);
        }
        ::RemoveDirectoryW(WideOf(folder).c_str());
    }
#else
    explicit TTempFolder(const std::string& base) : path_(MakeFolder(base)) {}

    static std::string SystemTemporaryFolder() {
        const char* base = std::getenv("TMPDIR");
        return base != nullptr && *base != '\0' ? base : "/tmp";
    }

    // mkdtemp makes a folder of a new name, readable by its owner only.
    static std::string MakeFolder(const std::string& base) {
        std::string pattern = base + "/pelvaro-test-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed in " + base);
        return pattern;
    }

    // Gives back the write permission a test may have taken away, from the
    // folder and the folders in it (links are not followed), then removes it.
    static void RemoveTree(const std::string& folder) {
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto entry = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ignored);
             entry != fs::recursive_directory_iterator(); entry.increment(ignored)) {
            if (entry->is_directory(ignored) && !entry->is_symlink(ignored)) {
                fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
            }
        }
        fs::remove_all(folder, ignored);
    }
#endif

    std::string path_;
};

}  // namespace pelvaro::testing
