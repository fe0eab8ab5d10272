#pragma once
// Where the track picture puts its lines and labels, apart from the drawing:
// the tracks of one tail number drawn as one (a replayed recording flies the
// same path again, often as a new object: what lies on the path already drawn
// is left out), one label per tail number placed where it overprints no other
// label and no part of the legend.
#include <functional>
#include <string>
#include <vector>

#include "simulator.h"

namespace vsim {

struct PictureBox {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool overlaps(const PictureBox& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

struct PictureSegment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool onGround = true;
};

struct PictureLabel {
    std::string text;
    double anchorX = 0, anchorY = 0;  // the point of the track it names
    PictureBox box;                   // where the text goes
};

struct TrackLayout {
    double metresPerPixel = 1;
    std::vector<PictureSegment> segments;
    std::vector<std::pair<double, double>> starts;  // where each tail number was first seen
    std::vector<PictureLabel> labels;
};

struct PictureArea {
    double width = 0, height = 0;   // of the whole picture
    PictureBox map;                 // where the tracks go
    std::vector<PictureBox> taken;  // title, legend: no label there
};

// Lays the tracks out in the map area; textWidth gives a label's width in
// pixels, labels are `labelHeight` high.
TrackLayout gf_layoutTracks(const std::vector<Track>& tracks, const PictureArea& area,
                            const std::function<double(const std::string&)>& textWidth, double labelHeight);

}  // namespace vsim
