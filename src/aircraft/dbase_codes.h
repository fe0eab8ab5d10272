#pragma once
// The stored form of the data base's codes. Each kind of code has its own
// position-dependent shift over the letters, digits and '-'; every other
// character is stored as it is, so a code keeps its length. A stored airline
// code holds each of its three characters at an even position, with a filler
// character after each.
#include <string>
#include <string_view>

enum class CodeKind { model, wingspanModel, airline, regcode };

// Shifts every letter, digit and '-' of the text forward (scramble) or back (unscramble).
std::string gf_shiftCodeText(std::string_view text, CodeKind kind, bool scramble);
