// The scrambling of the data base's codes: the unscrambling routines of the
// reader and the shift they share with the fixture builders.
#include "aircraft/dbase.h"
#include "aircraft/dbase_codes.h"

#include "foundation/log.h"

#include <fmt/format.h>

#include <array>
#include <stdexcept>

namespace {

// A character's position in this string is the number the shift works on, so reordering or adding
// characters changes how codes already stored are read.
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-";
constexpr int kAlphabetSize = static_cast<int>(kAlphabet.size());

// One row per CodeKind in the order of the enum, because the kind is cast to the row index.
constexpr std::array<std::array<int, 7>, 4> kShifts = {{
    {17, 4, 41, 29, 8, 55, 12},   // model
    {23, 50, 6, 37, 14, 61, 2},   // wing span model
    {9, 33, 58, 20, 45, 3, 27},   // airline
    {31, 11, 48, 5, 39, 26, 60},  // registration
}};

} // namespace

std::string gf_shiftCodeText(std::string_view text, CodeKind kind, bool scramble)
{
    const auto& shifts = kShifts[static_cast<std::size_t>(kind)];
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t at = kAlphabet.find(out[i]);
        if (at == std::string_view::npos) continue;
        // The row repeats after seven characters while 3 * i keeps growing: a model code shifts
        // position 0 by 17, but position 7 by 17 + 21 = 38.
        const int shift = (shifts[i % shifts.size()] + 3 * static_cast<int>(i)) % kAlphabetSize;
        // Going back adds 63 - shift, so the sum stays non-negative before the modulo. 'A' (10) at
        // position 0 of a model code becomes 27, 'R'; back, 27 + 46 = 73 gives 10.
        const int moved = (static_cast<int>(at) + (scramble ? shift : kAlphabetSize - shift)) % kAlphabetSize;
        out[i] = kAlphabet[static_cast<std::size_t>(moved)];
    }
    return out;
}

std::string gf_decryptModel(const std::string& stored) { return gf_shiftCodeText(stored, CodeKind::model, false); }

std::string gf_decryptWingspanModel(const std::string& stored)
{
    return gf_shiftCodeText(stored, CodeKind::wingspanModel, false);
}

std::string gf_decryptAirline(const std::string& stored)
{
    if (stored.size() == 3) {
        gf_logError(fmt::format("Unencrypted airline {} in decrypt airl?", stored));
        return stored;
    }
    if (stored.size() != 6) throw std::runtime_error(fmt::format("decrypt airl \"{}\" error", stored));
    // The fillers go before the shift, which counts positions in the packed code: "AxBxCx" becomes
    // "ABC", positions 0 to 2.
    const std::string packed{stored[0], stored[2], stored[4]};
    return gf_shiftCodeText(packed, CodeKind::airline, false);
}

std::string gf_decryptRegcode(const std::string& stored) { return gf_shiftCodeText(stored, CodeKind::regcode, false); }
