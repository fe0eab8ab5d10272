#pragma once
// The bytes of one BGL file as little-endian 32-bit words, and the bounded view
// through which every record reader takes its fields.
//
// BglWords: word i holds the file bytes 4i..4i+3; a last partial word is padded
// with zero bytes. Records, subrecords and list items are addressed by word
// index (byte offsets and sizes of the format divided by four).
//
// BglSpan: a window [first, first + declared) of words of which only the part
// inside its parent (at most the whole file) can be read. Every read checks its
// bytes against that readable end and throws std::out_of_range past it, so a
// size field can never make a reader look beyond its section, its record or
// the file. The declared end is kept for the walks that step by the sizes.
//
// Threads: a BglWords is owned by one scan task; spans are values over it.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// The little-endian value of the bytes at p.
template <typename T>
T gf_loadLittleEndian(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) {
        T swapped = 0;
        for (std::size_t i = 0; i < sizeof v; ++i) swapped |= static_cast<T>(p[i]) << (8 * i);
        v = swapped;
    }
    return v;
}

class BglWords {
public:
    BglWords() = default;
    explicit BglWords(std::string_view bytes);
    // The next `bytes` bytes of the stream, read straight into the words;
    // std::runtime_error when fewer can be read.
    BglWords(std::istream& in, std::size_t bytes);

    std::size_t size() const { return values.size(); }
    std::size_t byteSize() const { return bytesBeforePadding; }  // the file's size before padding
    // The file's bytes, padded to whole words.
    const unsigned char* bytes() const;

private:
    std::vector<std::uint32_t> values;
    std::size_t bytesBeforePadding = 0;
};

class BglSpan {
public:
    // The whole file.
    explicit BglSpan(const BglWords& words);

    // A child window of `declaredWords` words from `wordOffset` words into this
    // one; readable only as far as this window is.
    BglSpan sub(std::size_t wordOffset, std::size_t declaredWords) const;

    std::size_t first() const { return firstWord; }           // word index in the file
    std::size_t declaredEnd() const { return declaredWord; }   // word index past the declared end
    std::size_t readableEnd() const { return readableWord; }   // word index past the last readable word
    std::size_t fileWords() const { return file->size(); }

    // Fields at byte offsets from the window's start.
    std::uint8_t u8(std::size_t byteOffset) const;
    std::uint16_t u16(std::size_t byteOffset) const;
    std::uint32_t u32(std::size_t byteOffset) const;
    std::int32_t i32(std::size_t byteOffset) const;
    float f32(std::size_t byteOffset) const;
    // `count` bytes from the offset as text.
    std::string text(std::size_t byteOffset, std::size_t count) const;
    // True when `count` bytes from the offset can be read.
    bool readable(std::size_t byteOffset, std::size_t count) const;
    // True when `count` bytes from the offset lie inside the declared size
    // (whether or not the file holds them).
    bool fits(std::size_t byteOffset, std::size_t count) const;

private:
    BglSpan(const BglWords* words, std::size_t first, std::size_t declared, std::size_t readable);
    void check(std::size_t byteOffset, std::size_t count) const;
    // The checked bytes of a field.
    const unsigned char* at(std::size_t byteOffset, std::size_t count) const;

    const BglWords* file;
    std::size_t firstWord;
    std::size_t declaredWord;
    std::size_t readableWord;
};
