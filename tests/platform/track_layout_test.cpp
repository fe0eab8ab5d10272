// The layout of the stand-in's track picture: a recording replayed over the
// same path is drawn once, each tail number gets one label, and no label
// overprints another or the legend, however close the aircraft end.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "track_layout.h"

namespace {

// 8 pixels a character, 12 high.
double lf_width(const std::string& text) { return 8.0 * static_cast<double>(text.size()); }

vsim::PictureArea lf_area() {
    vsim::PictureArea area;
    area.width = 1200;
    area.height = 900;
    area.map = {40, 70, 1160, 830};
    area.taken = {{0, 0, 1200, 50}, {0, 850, 1200, 900}};
    return area;
}

// A straight taxi of `seconds` samples `step` degrees (0.0003: about 20 m) apart, eastwards.
vsim::Track lf_taxi(const std::string& tail, double lat, double lon, int seconds, double step = 0.0003) {
    vsim::Track t;
    t.tailNumber = tail;
    for (int i = 0; i < seconds; ++i) t.points.push_back({lat, lon + step * i, 364, true});
    return t;
}

TEST(TrackLayout, AReplayedPathIsDrawnOnceWithOneLabel) {
    // The first pass, then the recording again: the same path as a new object,
    // and once more within the same object after a jump back to its start.
    vsim::Track first = lf_taxi("DLH4AB", 50.03, 8.55, 60);
    vsim::Track again = lf_taxi("DLH4AB", 50.03, 8.55, 60);
    for (const vsim::TrackPoint& p : lf_taxi("DLH4AB", 50.03, 8.55, 60).points) again.points.push_back(p);
    const vsim::Track other = lf_taxi("BAW907", 50.05, 8.55, 60);
    // Steps of a fraction of a pixel: every one is drawn, the line has no gaps.
    const vsim::Track slow = lf_taxi("CFG5TW", 50.04, 8.55, 60, 0.000005);

    const auto once = vsim::gf_layoutTracks({first, other, slow}, lf_area(), lf_width, 12);
    EXPECT_EQ(once.segments.size(), 3 * 59u) << "every step of a first pass is drawn";
    const auto replayed = vsim::gf_layoutTracks({first, again, other, slow}, lf_area(), lf_width, 12);
    EXPECT_EQ(replayed.segments.size(), once.segments.size()) << "nothing of the replay is drawn again";
    ASSERT_EQ(replayed.labels.size(), 3u) << "one label per tail number";
    EXPECT_EQ(replayed.starts.size(), 3u);
    for (const vsim::PictureSegment& s : replayed.segments)
        EXPECT_LT(std::hypot(s.x2 - s.x1, s.y2 - s.y1), 100.0) << "no line across the jump back to the start";
}

TEST(TrackLayout, LabelsOfAircraftEndingTogetherDoNotOverprint) {
    // Forty aircraft ending within a few metres of each other, a short taxi each.
    std::vector<vsim::Track> tracks;
    for (int i = 0; i < 40; ++i) {
        vsim::Track t;
        t.tailNumber = "CFG" + std::to_string(100 + i);
        t.points = {{50.03 + 0.00001 * i, 8.55, 364, true}, {50.03 + 0.00001 * i, 8.5501, 364, true}};
        tracks.push_back(t);
    }
    tracks.push_back(lf_taxi("FAR1", 50.10, 8.70, 5));  // sets the scale
    const vsim::PictureArea area = lf_area();
    const auto layout = vsim::gf_layoutTracks(tracks, area, lf_width, 12);
    ASSERT_EQ(layout.labels.size(), tracks.size());
    std::set<std::string> names;
    for (std::size_t i = 0; i < layout.labels.size(); ++i) {
        const vsim::PictureBox& a = layout.labels[i].box;
        names.insert(layout.labels[i].text);
        EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= area.width && a.bottom <= area.height);
        for (const vsim::PictureBox& taken : area.taken) EXPECT_FALSE(a.overlaps(taken)) << layout.labels[i].text;
        for (std::size_t j = i + 1; j < layout.labels.size(); ++j)
            EXPECT_FALSE(a.overlaps(layout.labels[j].box)) << layout.labels[i].text << " " << layout.labels[j].text;
    }
    EXPECT_EQ(names.size(), tracks.size());
}

}  // namespace
