#pragma once
// Stand-ins for the injection radius of the traffic unit that the airport
// files use before that unit exists; the traffic unit replaces them with its
// own functions of the same names (prefixed gf_).
namespace pending {

// Stand-in: the automatic range is not computed; the range stays as it is.
void autoRange();
// Stand-in: the injection range becomes the given nautical miles, nothing more.
void setLateralRange(int nm);

} // namespace pending
