// BglWords and the bounded BglSpan (see bgl_stream.h).
#include "airports/bgl_stream.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <stdexcept>

#include <fmt/format.h>

// File bytes are copied into zero-filled 32-bit words, and bounded windows over those words hand
// out fields by byte offset. A window starts as the whole file and is narrowed with sub, which
// tracks the declared end apart from the readable one. Field readers go through at, which calls
// check before it forms a pointer; readable and fits put the same question without throwing. A
// span holds a bare pointer to its BglWords, so that object must outlive it and stay at its
// address.
BglWords::BglWords(std::string_view bytes) : values((bytes.size() + 3) / 4, 0), bytesBeforePadding(bytes.size())
{
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.empty()) std::memcpy(values.data(), bytes.data(), bytes.size());
}

BglWords::BglWords(std::istream& in, std::size_t bytes) : values((bytes + 3) / 4, 0), bytesBeforePadding(bytes)
{
    if (bytes == 0) return;
    if (!in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(bytes))) {
        throw std::runtime_error(fmt::format("read of {} bytes failed", bytes));
    }
}

const unsigned char* BglWords::bytes() const { return reinterpret_cast<const unsigned char*>(values.data()); }

BglSpan::BglSpan(const BglWords& words) : BglSpan(&words, 0, words.size(), words.size()) {}

BglSpan::BglSpan(const BglWords* words, std::size_t first, std::size_t declared, std::size_t readable)
    : file(words), firstWord(first), declaredWord(declared), readableWord(readable)
{
}

BglSpan BglSpan::sub(std::size_t wordOffset, std::size_t declaredWords) const
{
    // Offsets and sizes come from the file: the sums are capped at one word past
    // the file, so they cannot wrap.
    const std::size_t cap = file->size() + 1;
    // In a file of 100 words the cap is 101: sub(20, 5) on a window at word 90 gives first 101,
    // declared end 106 and readable end 100, so every read through it is refused.
    const std::size_t first = std::min(firstWord + std::min(wordOffset, cap), cap);
    const std::size_t declared = std::min(first + std::min(declaredWords, cap), 2 * cap);
    return BglSpan(file, first, declared, std::min(declared, readableWord));
}

bool BglSpan::readable(std::size_t byteOffset, std::size_t count) const
{
    // Without this test the unsigned subtraction below would wrap to a huge room.
    if (firstWord > readableWord) return false;
    const std::size_t room = (readableWord - firstWord) * 4;
    // The first comparison keeps room - byteOffset from going below zero; adding byteOffset and
    // count instead could wrap and pass.
    return byteOffset <= room && count <= room - byteOffset;
}

bool BglSpan::fits(std::size_t byteOffset, std::size_t count) const
{
    if (firstWord > declaredWord) return false;
    const std::size_t room = (declaredWord - firstWord) * 4;
    return byteOffset <= room && count <= room - byteOffset;
}

void BglSpan::check(std::size_t byteOffset, std::size_t count) const
{
    if (!readable(byteOffset, count)) {
        throw std::out_of_range(fmt::format("read of {} bytes at word {} + {} beyond the readable end at word {} of {}",
                                            count, firstWord, byteOffset, readableWord, file->size()));
    }
}

const unsigned char* BglSpan::at(std::size_t byteOffset, std::size_t count) const
{
    check(byteOffset, count);
    return file->bytes() + firstWord * 4 + byteOffset;
}

std::uint8_t BglSpan::u8(std::size_t byteOffset) const { return *at(byteOffset, 1); }

std::uint16_t BglSpan::u16(std::size_t byteOffset) const
{
    return gf_loadLittleEndian<std::uint16_t>(at(byteOffset, 2));
}

std::uint32_t BglSpan::u32(std::size_t byteOffset) const
{
    return gf_loadLittleEndian<std::uint32_t>(at(byteOffset, 4));
}

std::int32_t BglSpan::i32(std::size_t byteOffset) const { return static_cast<std::int32_t>(u32(byteOffset)); }

float BglSpan::f32(std::size_t byteOffset) const { return std::bit_cast<float>(u32(byteOffset)); }

std::string BglSpan::text(std::size_t byteOffset, std::size_t count) const
{
    const unsigned char* p = at(byteOffset, count);
    return std::string(reinterpret_cast<const char*>(p), count);
}
