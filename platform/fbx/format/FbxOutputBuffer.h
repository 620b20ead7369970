#pragma once

// A write buffer in front of an std::ostream for the encoders. Files of tens
// of megabytes are written as a few thousand large writes instead of millions
// of small ones, and numbers are formatted straight into the buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string_view>
#include <vector>

namespace fbx {

class OutputBuffer {
public:
    explicit OutputBuffer(std::ostream &out, std::size_t capacity = 1 << 16)
        : out_(out), buffer_(capacity) {}
    ~OutputBuffer() { flush(); }
    OutputBuffer(const OutputBuffer &) = delete;
    OutputBuffer &operator=(const OutputBuffer &) = delete;

    void append(const char *data, std::size_t size) {
        if (size == 0)
            return; // an empty text may have no data pointer at all
        if (size > buffer_.size() - used_) {
            flush();
            if (size >= buffer_.size()) {
                // Large arrays go straight to the stream: copying them through
                // the buffer would only cost time.
                out_.write(data, static_cast<std::streamsize>(size));
                written_ += size;
                return;
            }
        }
        std::memcpy(buffer_.data() + used_, data, size);
        used_ += size;
        written_ += size;
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    void append(char c) { append(&c, 1); }
    void appendZeros(std::size_t count) {
        static const char zeros[64] = {};
        while (count > 0) {
            const std::size_t n = count < sizeof zeros ? count : sizeof zeros;
            append(zeros, n);
            count -= n;
        }
    }

    // Room for at least `size` bytes to be formatted in place; finish with
    // commit() giving the number of bytes actually used.
    char *reserve(std::size_t size) {
        if (size > buffer_.size() - used_)
            flush();
        return buffer_.data() + used_;
    }
    void commit(std::size_t size) {
        used_ += size;
        written_ += size;
    }

    void flush() {
        if (used_ > 0)
            out_.write(buffer_.data(), static_cast<std::streamsize>(used_));
        used_ = 0;
    }

    // Bytes handed to this buffer so far: the absolute offset in the file.
    std::uint64_t position() const { return written_; }

private:
    std::ostream &out_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    std::uint64_t written_ = 0;
};

} // namespace fbx
