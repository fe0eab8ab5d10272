// BglWords and the bounded BglSpan (see bgl_stream.h).
#include "airports/bgl_stream.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include <fmt/format.h>

BglWords::BglWords(std::string_view bytes) : values((bytes.size() + 3) / 4, 0), bytesBeforePadding(bytes.size())
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        values[i / 4] |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * (i % 4));
    }
}

std::uint32_t BglWords::word(std::size_t i) const
{
    if (i >= values.size()) throw std::out_of_range(fmt::format("word {} beyond the {} words of the file", i, values.size()));
    return values[i];
}

std::uint8_t BglWords::byte(std::size_t offset) const
{
    return static_cast<std::uint8_t>((word(offset / 4) >> (8 * (offset % 4))) & 0xFF);
}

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
    const std::size_t first = std::min(firstWord + std::min(wordOffset, cap), cap);
    const std::size_t declared = std::min(first + std::min(declaredWords, cap), 2 * cap);
    return BglSpan(file, first, declared, std::min(declared, readableWord));
}

bool BglSpan::readable(std::size_t byteOffset, std::size_t count) const
{
    if (firstWord > readableWord) return false;
    const std::size_t room = (readableWord - firstWord) * 4;
    return byteOffset <= room && count <= room - byteOffset;
}

void BglSpan::check(std::size_t byteOffset, std::size_t count) const
{
    if (!readable(byteOffset, count)) {
        throw std::out_of_range(fmt::format("read of {} bytes at word {} + {} beyond the readable end at word {} of {}",
                                            count, firstWord, byteOffset, readableWord, file->size()));
    }
}

std::uint8_t BglSpan::u8(std::size_t byteOffset) const
{
    check(byteOffset, 1);
    return file->byte(firstWord * 4 + byteOffset);
}

std::uint16_t BglSpan::u16(std::size_t byteOffset) const
{
    check(byteOffset, 2);
    const std::size_t at = firstWord * 4 + byteOffset;
    return static_cast<std::uint16_t>(file->byte(at) | (file->byte(at + 1) << 8));
}

std::uint32_t BglSpan::u32(std::size_t byteOffset) const
{
    check(byteOffset, 4);
    const std::size_t at = firstWord * 4 + byteOffset;
    if (at % 4 == 0) return file->word(at / 4);
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(file->byte(at + i)) << (8 * i);
    return v;
}

std::int32_t BglSpan::i32(std::size_t byteOffset) const { return static_cast<std::int32_t>(u32(byteOffset)); }

float BglSpan::f32(std::size_t byteOffset) const { return std::bit_cast<float>(u32(byteOffset)); }
