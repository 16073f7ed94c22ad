// Seekable byte streams: the memory and file streams the programs read and write.
//
// Reads never go past the end: readBuffer() fails with EReadError when fewer bytes remain than
// asked for, so a truncated file ends in the platform's stream read error rather than in
// garbage. Positions are absolute byte offsets from the start of the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace platform {

class TStream {
public:
    virtual ~TStream() = default;

    virtual std::int64_t size() const = 0;
    virtual std::int64_t position() const = 0;
    /// Moves to an absolute offset; any offset from 0 to size() is valid.
    virtual void seek(std::int64_t offset) = 0;
    /// Reads up to `count` bytes and returns how many were read.
    virtual std::size_t read(void* buffer, std::size_t count) = 0;
    /// Writes `count` bytes at the position; streams opened for reading fail with
    /// the platform's write error.
    virtual void write(const void* buffer, std::size_t count) = 0;

    /// Reads exactly `count` bytes or fails with EReadError.
    void readBuffer(void* buffer, std::size_t count);
    std::int64_t remaining() const { return size() - position(); }
};

/// A growable in-memory stream.
class TMemoryStream final : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes)
        : bytes_(std::move(bytes)) {}

    std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    std::int64_t position() const override { return position_; }
    void seek(std::int64_t offset) override;
    std::size_t read(void* buffer, std::size_t count) override;
    void write(const void* buffer, std::size_t count) override;

    /// Empties the stream.
    void clear();
    /// Loads a whole file; fails with EFOpenError when it cannot be read.
    void loadFromFile(const std::filesystem::path& path);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::span<const std::uint8_t> view() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::int64_t position_ = 0;
};

/// A file opened for reading, shared with other readers and closed with the object.
/// Reads are served from a window of the file so that many small reads cost few system calls.
class TFileStream final : public TStream {
public:
    /// Opens `path` read-only; fails with EFOpenError when it cannot be opened or a writer
    /// holds it locked.
    explicit TFileStream(const std::filesystem::path& path);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::int64_t size() const override { return size_; }
    std::int64_t position() const override { return position_; }
    void seek(std::int64_t offset) override;
    std::size_t read(void* buffer, std::size_t count) override;
    void write(const void* buffer, std::size_t count) override;

private:
    bool fill(std::int64_t offset);

    int fd_ = -1;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
    std::vector<std::uint8_t> window_;
    std::int64_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
};

} // namespace platform
