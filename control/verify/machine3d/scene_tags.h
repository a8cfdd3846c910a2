#pragma once
// The part tags the mill models' files, builders and the 3D control's
// machine motion agree on.

namespace machine3d::tags {

inline constexpr int kTable = 2, kHead = 4, kHandle = 20, kDrawbar = 50, kSpindle = 100, kHolder = 101;
inline constexpr int kFixture = 200, kFirstClamp = 201, kChanger = 300, kPlatter = 300, kCarousel = 310;
inline constexpr int kStation = 311, kActuator = 361, kStock = 400, kSpacer = 401;

}  // namespace machine3d::tags
